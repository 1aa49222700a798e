#pragma once
#include "engine/core/Task.h"
#include "game/app/states/BaseState.h"

namespace drift {

// The car shop: loads "CarShop" in the background every time it is entered, and goes back to the
// garage when the shop is left. Logs how long the shop took to show.
class ShopState : public BaseState {
public:
    static void Register();
    static constexpr const char* MAIN_SCENE_NAME = "CarShop";
    void OnEnter() override;
    void OnExit() override;

private:
    engine::Task LoadShopScene();
    void OnShopGUILoaded();
    void OnLeaveShop();

    double m_enteredAt = 0;
};

} // namespace drift
