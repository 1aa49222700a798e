/*
 * Registers the state machine's component types in one call, in an order that suits inheritance.
 */
#include "game/app/states/StateComponents.h"

#include "game/app/states/BaseState.h"
#include "game/app/states/LoadSceneState.h"
#include "game/app/states/LoadingProgressBar.h"
#include "game/app/states/MainState.h"
#include "game/app/states/RootState.h"
#include "game/app/states/ScreenCover.h"
#include "game/app/states/ShopState.h"
#include "game/app/states/StartState.h"
#include "game/app/states/States.h"
#include "game/app/states/StatesStarter.h"
#include "game/app/states/WaitGOState.h"

namespace drift {

void RegisterStateComponents() {
    States::Register();
    StatesStarter::Register();
    // Bases first: a type that inherits copies its base's fields when it registers.
    BaseState::Register();
    RootState::Register();
    WaitGOState::Register();
    MainState::Register();
    ShopState::Register();
    StartState::Register();
    LoadSceneState::Register();
    // Neither this type nor ScreenCover inherits from a registered type, so their place in the
    // order is free. The types above that inherit "BaseState" must stay below its registration.
    LoadingProgressBar::Register();
    ScreenCover::Register();
}

} // namespace drift
