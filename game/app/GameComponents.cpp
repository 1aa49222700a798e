#include "game/app/GameComponents.h"

#include "game/app/BattleManager.h"
#include "game/app/DestroyOnInvisible.h"
#include "game/app/DontDestroy.h"
#include "game/app/FPS2.h"
#include "game/app/GOSpawner.h"
#include "game/app/ReApplyShaders.h"
#include "game/app/ReApplyShadersFast.h"
#include "game/app/RenderTexureSetter.h"
#include "game/app/SafeAreaFromFullScreenSetter.h"
#include "game/app/ScaleAnimation.h"
#include "game/app/SizeSetter.h"
#include "game/app/VersionText.h"
#include "game/app/states/BaseState.h"
#include "game/app/states/LoadSceneState.h"
#include "game/app/states/MainState.h"
#include "game/app/states/RootState.h"
#include "game/app/states/ShopState.h"
#include "game/app/states/StartState.h"
#include "game/app/states/States.h"
#include "game/app/states/StatesStarter.h"
#include "game/app/states/WaitGOState.h"
#include "game/cars/DrivingComponents.h"
#include "game/design_data/DesignDataComponents.h"
#include "game/framework/FrameworkComponents.h"
#include "game/progress/ProgressComponents.h"
#include "game/race/RaceComponents.h"
#include "game/services/ServiceComponents.h"
#include "game/ui/InterfaceComponents.h"

namespace drift {

void RegisterGameComponents() {
    // Each folder's list, bottom up; the interface before the cars, whose steering panel inherits the
    // interface's panel base.
    RegisterFrameworkComponents();
    RegisterDesignDataComponents();
    RegisterServiceComponents();
    RegisterProgressComponents();
    RegisterInterfaceComponents();
    RegisterDrivingComponents();
    RegisterRaceComponents();

    // The shell's own: the state machine (bases first) and the scene helpers.
    States::Register();
    StatesStarter::Register();
    BaseState::Register();
    RootState::Register();
    WaitGOState::Register();
    MainState::Register();
    ShopState::Register();
    StartState::Register();
    LoadSceneState::Register();
    DontDestroy::Register();
    SafeAreaFromFullScreenSetter::Register();
    SizeSetter::Register();
    ScaleAnimation::Register();
    RenderTexureSetter::Register();
    ReApplyShaders::Register();
    ReApplyShadersFast::Register();
    FPS2::Register();
    VersionText::Register();
    GOSpawner::Register();
    DestroyOnInvisible::Register();
    BattleManager::Register();
}

} // namespace drift
