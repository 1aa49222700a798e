#pragma once
#include "engine/core/Task.h"
#include "game/app/states/BaseState.h"

namespace drift {

// The car shop: loads "CarShop" in the background every time it is entered.
class ShopState : public BaseState {
public:
    static void Register();
    static constexpr const char* MAIN_SCENE_NAME = "CarShop";
    void OnEnter() override;

private:
    engine::Task LoadShopScene();
};

} // namespace drift
