#include "game/app/states/MainState.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "game/app/states/States.h"
#include "game/services/AssetBundlesLoader.h"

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
}

void MainState::Register() {
    engine::ComponentRegistry::Get().Add<MainState>("MainState").Inherit("BaseState");
}

} // namespace drift
