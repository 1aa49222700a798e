#include "game/app/states/ShopState.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/app/states/MainState.h"
#include "game/app/states/States.h"
#include "game/ui/ShopCanvas.h"
#include "game/ui/ShopPanel.h"
#include "game/util/Format.h"

namespace drift {

void ShopState::OnEnter() {
    BaseState::OnEnter();
    m_enteredAt = engine::Time::realtimeAsDouble();
    ShopCanvas::onShopGUILoaded.Subscribe(engine::Action::Bind<&ShopState::OnShopGUILoaded>(this));
    ShopPanel::onLeaveShop.Subscribe(engine::Action::Bind<&ShopState::OnLeaveShop>(this));
    StartTask(LoadShopScene());
}

void ShopState::OnExit() {
    ShopCanvas::onShopGUILoaded.Remove(engine::Action::Bind<&ShopState::OnShopGUILoaded>(this));
    ShopPanel::onLeaveShop.Remove(engine::Action::Bind<&ShopState::OnLeaveShop>(this));
    BaseState::OnExit();
}

engine::Task ShopState::LoadShopScene() {
    co_await engine::NextFrame{};
    auto op = States::InitiateLevelLoadingAsync(MAIN_SCENE_NAME);
    while (!op->isDone) co_await engine::NextFrame{};
    engine::Log::Info("Loading shop scene is done!");
}

void ShopState::OnShopGUILoaded() {
    engine::Log::Info(Format("Shop shown {0:f3} s after entering the shop", engine::Time::realtimeAsDouble() - m_enteredAt));
}

void ShopState::OnLeaveShop() { States::Change<MainState>(); }

void ShopState::Register() {
    engine::ComponentRegistry::Get().Add<ShopState>("ShopState").Inherit("BaseState");
}

} // namespace drift
