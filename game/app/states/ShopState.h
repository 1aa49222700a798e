#pragma once
#include "engine/core/Task.h"
#include "game/app/states/BaseState.h"

namespace drift {

// The car shop: loads "CarShop" in the background every time it is entered.
class ShopState : public BaseState {
public:
    static constexpr const char* MAIN_SCENE_NAME = "CarShop";
    void OnEnter() override;
    // Real time when the state was last entered, so the shop can say how long it took to show.
    double enteredAt() const { return m_enteredAt; }

    static void Register();

private:
    engine::Task LoadShopScene();

    double m_enteredAt = 0;
};

} // namespace drift
