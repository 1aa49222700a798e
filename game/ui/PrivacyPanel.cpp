/*
 * Connects the consent dialog's buttons and back key to a logic object that does the actual work.
 * Awake gives that object a way to hide the panel, and both OnEnable and Show inject its
 * dependencies, so it is ready on either path.
 */
#include "game/ui/PrivacyPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/EventBindings.h"
#include "game/ui/GUIManager.h"
#include "game/ui/QuitPanel.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(PrivacyPanel, BaseGUIPanel, guiManager)

void PrivacyPanel::Awake() {
    // The logic may call this after the panel is gone; the reference then yields null.
    engine::Ref<PrivacyPanel> self(this);
    logic.hidePanel = [self] {
        if (PrivacyPanel* p = self.get()) p->Hide();
    };
}

void PrivacyPanel::OnEnable() {
    logic.InjectDependencies();
}

void PrivacyPanel::Show() {
    BaseGUIPanel::Show();
    logic.InjectDependencies();
}

void PrivacyPanel::OnGlobalBackButtonClick() {
    if (guiManager) guiManager->Show<QuitPanel>();
}

void PrivacyPanel::Register() {
    engine::ComponentRegistry::Get().Add<PrivacyPanel>("PrivacyPanel").Inherit("BaseGUIPanel");
    auto& b = engine::EventBindings::Get();
    // The strings are lookup keys, so their spelling must stay as bound.
    b.Add<PrivacyPanel>("PrivacyPanel", "OnAccepButtonClick", &PrivacyPanel::OnAccepButtonClick);
    b.Add<PrivacyPanel>("PrivacyPanel", "OnQuitButtonClick", &PrivacyPanel::OnQuitButtonClick);
    b.Add<PrivacyPanel>("PrivacyPanel", "OnTermsButtonClick", &PrivacyPanel::OnTermsButtonClick);
    b.Add<PrivacyPanel>("PrivacyPanel", "OnPrivacyButtonClick", &PrivacyPanel::OnPrivacyButtonClick);
}

} // namespace drift
