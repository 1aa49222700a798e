/*
 * Bridges notices posted during start-up to the garage screen. Install hooks scene loading; when
 * the main scene loads with notices pending, a task checks once per frame, for up to 600 frames,
 * until a canvas exists. It then takes the notices and gives them to ShowNext, which passes the
 * rest of the list along in each panel's callback.
 */
#include "game/app/PlayerNoticeScreen.h"

#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "engine/scene/SceneManager.h"
#include "game/app/states/MainState.h"
#include "game/framework/DependencyInjector.h"
#include "game/framework/TimeHelper.h"
#include "game/ui/GUIManager.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/MessagePanel.h"
#include "game/util/PlayerNotices.h"

namespace drift {

namespace {
engine::Task ShowWhenTheGarageHasACanvas() {
    // The garage builds its canvas during its first frames.
    for (int frame = 0; frame < 600; ++frame) {
        auto* gui = DI::DependencyInjector::Resolve<GUIManager>();
        if (gui && gui->GetAnyCanvasGO()) {
            // Taken only once a canvas exists, so a wait that times out leaves the notices posted
            // for the next load of the main scene.
            PlayerNoticeScreen::ShowNext(PlayerNotices::Take());
            co_return;
        }
        co_await engine::NextFrame{};
    }
    engine::Log::Warning("No canvas to show the pending notices on");
}

void OnSceneLoaded(const std::string& name) {
    if (name != MainState::MAIN_SCENE_NAME || !PlayerNotices::Any()) return;
    TimeHelper::RunTask(ShowWhenTheGarageHasACanvas());
}
} // namespace

void PlayerNoticeScreen::Install() {
    engine::SceneManager::sceneLoaded.Subscribe(engine::Delegate<void(const std::string&)>(&OnSceneLoaded));
}

// For the keys a, b the first call shows a and its callback holds b; the next shows b and holds an
// empty list, on which the chain ends.
void PlayerNoticeScreen::ShowNext(std::vector<std::string> keys) {
    if (keys.empty()) return;
    // Copied, because the erase below invalidates a reference to the front element.
    std::string key = keys.front();
    keys.erase(keys.begin());
    engine::Log::Info("Showing the notice " + key);
    auto* gui = DI::DependencyInjector::Resolve<GUIManager>();
    // In front of whatever the garage shows, and one box after the other.
    if (MessagePanel* panel = gui ? gui->Show<MessagePanel>() : nullptr)
        panel->SetMessage(LocalizationManager::GetLocale("notice_header"), LocalizationManager::GetLocale(key),
                          [keys = std::move(keys)] { ShowNext(keys); });
}

} // namespace drift
