/*
 * Gathers the folder's registrations in one call, so startup code need not know the single
 * component types. A new component here needs its own Register and a line in this list, or
 * templates and scene files that name it will not find it.
 */
#include "game/cars/DrivingComponents.h"

#include "game/cars/Car.h"
#include "game/cars/CarSound.h"
#include "game/cars/CarBot.h"
#include "game/cars/Coin.h"
#include "game/cars/FollowTarget.h"
#include "game/cars/FxPreviewScene.h"
#include "game/cars/HittableObstacle.h"
#include "game/cars/InputPanel.h"
#include "game/cars/KeepOrientation.h"
#include "game/cars/Magnet.h"
#include "game/cars/MyAutoCam.h"
#include "game/cars/ParticleBurst.h"
#include "game/cars/RotationKeeper.h"
#include "game/cars/Rotator.h"
#include "game/cars/SettingRopeJoint.h"
#include "game/cars/SmokeController.h"

namespace drift {

void RegisterDrivingComponents() {
    MyAutoCam::Register();
    FollowTarget::Register();
    SmokeController::Register();
    ParticleBurst::Register();
    // A free function, unlike its neighbours, because it announces a scene and not a component
    // type.
    RegisterFxPreviewScene();
    InputPanel::Register();
    Car::Register();
    CarSound::Register();
    CarBot::Register();
    HittableObstacle::Register();
    Coin::Register();
    Magnet::Register();
    RotationKeeper::Register();
    Rotator::Register();
    KeepOrientation::Register();
    SettingRopeJoint::Register();
}

} // namespace drift
