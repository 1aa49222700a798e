#include "game/app/states/MainState.h"

#include "engine/core/Log.h"
#include "game/app/states/States.h"
#include "game/services/AssetBundlesLoader.h"
#include "game/ui/GUIManager.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/MessagePanel.h"
#include "game/util/PlayerNotices.h"

namespace drift {

void MainState::OnEnter() {
    BaseState::OnEnter();
    StartTask(LoadMainScene());
}

engine::Task MainState::LoadMainScene() {
    while (!AssetBundlesLoader::MainBundleIsLoaded()) co_await engine::NextFrame{};
    auto op = States::InitiateLevelLoadingAsync(MAIN_SCENE_NAME);
    while (!op->isDone) co_await engine::NextFrame{};
    engine::Log::Info("Loading garage scene is done!");
    if (!PlayerNotices::Any()) co_return;
    // Shown on the garage's canvas, once the screen has one.
    auto* gui = DI::DependencyInjector::Resolve<GUIManager>();
    while (gui && !gui->GetAnyCanvasGO()) co_await engine::NextFrame{};
    ShowPlayerNotices(PlayerNotices::Take());
}

void MainState::ShowPlayerNotices(std::vector<std::string> keys) {
    if (keys.empty()) return;
    std::string key = keys.front();
    keys.erase(keys.begin());
    engine::Log::Info("Showing the notice " + key);
    // One box at a time: the next comes when the player closes this one.
    MessagePanel::Show(LocalizationManager::GetLocale("notice_header"), LocalizationManager::GetLocale(key),
                       [keys = std::move(keys)] { ShowPlayerNotices(keys); });
}

} // namespace drift
