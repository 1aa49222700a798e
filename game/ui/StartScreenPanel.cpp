/*
 * Answers the global back action by asking the injected GUI manager for QuitPanel, and does
 * nothing when there is no manager to ask.
 */
#include "game/ui/StartScreenPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "game/ui/GUIManager.h"
#include "game/ui/QuitPanel.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(StartScreenPanel, BaseGUIPanel, guiManager)

void StartScreenPanel::OnGlobalBackButtonClick() {
    if (guiManager) guiManager->Show<QuitPanel>();
}

void StartScreenPanel::Register() {
    engine::ComponentRegistry::Get().Add<StartScreenPanel>("StartScreenPanel").Inherit("BaseGUIPanel");
}

} // namespace drift
