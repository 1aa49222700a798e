/*
 * Keeps the car's static main-state flag in step with this state and loads the garage scene on
 * entry. OnEnter and OnResume set the flag after the base class has acted; OnPaused and OnExit
 * clear it before.
 */
#include "game/app/states/MainState.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "game/app/states/States.h"
#include "game/cars/Car.h"
#include "game/services/AssetBundlesLoader.h"
#include "game/util/MissingContent.h"

namespace drift {

// The car drives only while this state is the current one: it is told at each change.
void MainState::OnEnter() {
    BaseState::OnEnter();
    Car::SetInMainState(true);
    StartTask(LoadMainScene());
}

void MainState::OnExit() {
    Car::SetInMainState(false);
    BaseState::OnExit();
}

void MainState::OnPaused() {
    Car::SetInMainState(false);
    BaseState::OnPaused();
}

void MainState::OnResume() {
    BaseState::OnResume();
    Car::SetInMainState(true);
}

// The flag is static and outlives this object, so destruction without an exit must clear it too.
void MainState::OnDestroy() { Car::SetInMainState(false); }

// Waits a frame at a time, first for the main bundle, then for the load; `failed` is read only
// once the load is done.
engine::Task MainState::LoadMainScene() {
    while (!AssetBundlesLoader::MainBundleIsLoaded()) co_await engine::NextFrame{};
    auto op = States::InitiateLevelLoadingAsync(MAIN_SCENE_NAME);
    while (!op->isDone) co_await engine::NextFrame{};
    if (op->failed) {
        MissingContent::Report(std::string("the scene \"") + MAIN_SCENE_NAME + "\" could not be loaded");
        co_return;
    }
    engine::Log::Info("Loading garage scene is done!");
}

void MainState::Register() {
    engine::ComponentRegistry::Get().Add<MainState>("MainState").Inherit("BaseState");
}

} // namespace drift
