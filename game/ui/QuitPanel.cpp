#include "game/ui/QuitPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/ui/EventBindings.h"

namespace drift {

int QuitPanel::s_shown = 0;

void QuitPanel::OnEnable() { ++s_shown; }

void QuitPanel::OnDisable() {
    BaseGUIPanel::OnDisable();
    --s_shown;
}

// The normal quit path: the loop ends after this frame, components hear OnApplicationQuit (the
// progress is saved) and the preferences are committed.
void QuitPanel::OnYesButtonClick() {
    engine::Log::Info("QuitPanel: quit");
    engine::Application::Get().Quit();
}

void QuitPanel::OnNoButtonClick() { Hide(); }

void QuitPanel::Register() {
    engine::ComponentRegistry::Get().Add<QuitPanel>("QuitPanel").Inherit("BaseGUIPanel");
    auto& b = engine::EventBindings::Get();
    b.Add<QuitPanel>("QuitPanel", "OnYesButtonClick", &QuitPanel::OnYesButtonClick);
    b.Add<QuitPanel>("QuitPanel", "OnNoButtonClick", &QuitPanel::OnNoButtonClick);
}

} // namespace drift
