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
#include "game/app/states/StateComponents.h"
#include "game/cars/DrivingComponents.h"
#include "game/design_data/DesignDataComponents.h"
#include "game/framework/FrameworkComponents.h"
#include "game/progress/ProgressComponents.h"
#include "game/race/RaceComponents.h"
#include "game/replay/RunSharing.h"
#include "game/services/ServiceComponents.h"
#include "game/ui/InterfaceComponents.h"

namespace drift {

void RegisterGameComponents() {
    // Each folder's list. A type that inherits copies its base's fields when it registers, so the
    // states come before the interface (the loading bar's base) and the interface before the cars
    // (the steering panel's base).
    RegisterFrameworkComponents();
    RegisterDesignDataComponents();
    RegisterServiceComponents();
    RegisterProgressComponents();
    RegisterStateComponents();
    RegisterInterfaceComponents();
    RegisterDrivingComponents();
    RegisterRaceComponents();

    // The shell's own.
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
    RunSharing::Register();
}

} // namespace drift
