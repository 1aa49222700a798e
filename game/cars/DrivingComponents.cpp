#include "game/cars/DrivingComponents.h"

#include "game/cars/Car.h"
#include "game/cars/CarSound.h"
#include "game/cars/Coin.h"
#include "game/cars/HittableObstacle.h"
#include "game/cars/InputPanel.h"
#include "game/cars/KeepOrientation.h"
#include "game/cars/Magnet.h"
#include "game/cars/RotationKeeper.h"
#include "game/cars/Rotator.h"
#include "game/cars/SettingRopeJoint.h"

namespace drift {

void RegisterDrivingComponents() {
    InputPanel::Register();
    Car::Register();
    CarSound::Register();
    HittableObstacle::Register();
    Coin::Register();
    Magnet::Register();
    RotationKeeper::Register();
    Rotator::Register();
    KeepOrientation::Register();
    SettingRopeJoint::Register();
}

} // namespace drift
