/*
 * Loads the shop scene in a task each time the state is entered, and records when that happened.
 */
#include "game/app/states/ShopState.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/app/states/States.h"

namespace drift {

void ShopState::OnEnter() {
    BaseState::OnEnter();
    // Stamped before the task starts, so the measured time includes the frame waited and the whole
    // load.
    m_enteredAt = engine::Time::realtimeAsDouble();
    StartTask(LoadShopScene());
}

engine::Task ShopState::LoadShopScene() {
    co_await engine::NextFrame{};
    auto op = States::InitiateLevelLoadingAsync(MAIN_SCENE_NAME);
    while (!op->isDone) co_await engine::NextFrame{};
    engine::Log::Info("Loading shop scene is done!");
}

void ShopState::Register() {
    engine::ComponentRegistry::Get().Add<ShopState>("ShopState").Inherit("BaseState");
}

} // namespace drift
