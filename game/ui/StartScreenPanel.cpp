/*
 * Answers the global back button by showing QuitPanel through the GUIManager resolved at that
 * moment; without a manager the press does nothing.
 */
#include "game/ui/StartScreenPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "game/ui/GUIManager.h"
#include "game/ui/QuitPanel.h"

namespace drift {

void StartScreenPanel::OnGlobalBackButtonClick() {
    if (auto* manager = DI::DependencyInjector::Resolve<GUIManager>()) manager->Show<QuitPanel>();
}

void StartScreenPanel::Register() {
    engine::ComponentRegistry::Get().Add<StartScreenPanel>("StartScreenPanel").Inherit("BaseGUIPanel");
}

} // namespace drift
