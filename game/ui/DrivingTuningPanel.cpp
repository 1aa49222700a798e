/*
 * Fills the tuning list with rows that read and write float members of the player car, the
 * steering input and the camera rig. SetupItems looks up the car and the camera once, and the rows
 * keep to those objects, resolving their references at each use. A missing car leaves out only the
 * car rows, while a missing camera ends the list after its heading.
 */
#include "game/ui/DrivingTuningPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/cars/Car.h"
#include "game/cars/InputPanel.h"
#include "game/cars/MyAutoCam.h"
#include "game/race/GameController.h"

namespace drift {

namespace {

// A row reading and writing one float member of a live object; the object may be gone by the time
// a button is pressed.
template <class T> struct LiveField {
    engine::Ref<T> target;
    // A pointer to member, so one struct serves any float field of T.
    float T::*field;
    float Get() const {
        // A row whose object is gone reads 0.
        T* t = target.get();
        return t ? t->*field : 0.f;
    }
    void Set(float v) const {
        // With the object gone the new value is simply dropped.
        if (T* t = target.get()) t->*field = v;
    }
};

} // namespace

void DrivingTuningPanel::SetupItems() {
    AddSeparatorItem("CAR");
    GameController* gc = GameController::Instance();
    Car* car = gc ? gc->playerCar() : nullptr;
    if (!car) engine::Log::Warning("DrivingTuningPanel: no player car to tune");
    // The numbers after the field are minimum, maximum, small step and big step: "max Drift Angle"
    // runs from 0 to 90 in steps of 1 or 5.
    auto carRow = [this, car](const char* label, float Car::*field, float min, float max, float small, float big) {
        if (!car) return;
        LiveField<Car> f{car, field};
        // Both lambdas hold their own copy of f, because they are called long after this
        // function's locals are gone.
        AddButtonsSliderItem(label, [f] { return f.Get(); }, [f](float v, float) { f.Set(v); }, min, max, small, big);
    };
    carRow("max Drift Angle", &Car::maxDA, 0, 90, 1, 5);
    // The value is a static member, so this row needs no live object and appears even without a
    // car.
    AddButtonsSliderItem(
        "joystickInputMaxScreenSize", [] { return InputPanel::joystickInputMaxScreenSize; },
        [](float v, float) { InputPanel::joystickInputMaxScreenSize = v; }, 0, 0.5f, 0.01f, 0.05f);
    carRow("distanceFromSplineChangeCoef", &Car::distanceFromSplineChangeCoef, 0, 50, 0.5f, 5);
    carRow("MAX SIDE DISTANCE", &Car::maxDistanceFromSpline, 0, 8, 0.1f, 1);
    carRow("MAX SPEED", &Car::MaxSpeed, 100, 300, 1, 10);
    carRow("DriftAddMaxSpeed", &Car::DriftAddMaxSpeed, 0, 200, 1, 10);
    carRow("AntiDriftMinusMaxSpeed", &Car::AntiDriftMinusMaxSpeed, 0, 200, 1, 10);
    carRow("Acceleration", &Car::acceleration, 0, 300, 1, 10);
    carRow("driftAddAcceleration", &Car::driftAddAcceleration, 0, 300, 1, 10);
    carRow("brakesAcceleration", &Car::brakesAcceleration, 0, 300, 1, 10);
    carRow("brakesAntiDriftAddAcceleration", &Car::brakesAntiDriftAddAcceleration, 0, 300, 1, 10);

    AddSeparatorItem("CAMERA");
    MyAutoCam* cam = engine::World::Get().FindObjectOfType<MyAutoCam>();
    if (!cam) {
        engine::Log::Warning("DrivingTuningPanel: no camera rig to tune");
        return;
    }
    engine::Ref<MyAutoCam> camRef = cam;
    // A minimum raised past its maximum carries the maximum along, and the other way round; the
    // partner row shows its old number until the panel is shown again.
    auto rangeRow = [this, camRef](const char* label, float MyAutoCam::*field, float MyAutoCam::*partner, bool isMin,
                                   float min, float max, float small, float big) {
        // Used for reading only; writing needs its own lambda below because it may change two
        // fields.
        LiveField<MyAutoCam> f{camRef, field};
        AddButtonsSliderItem(
            label, [f] { return f.Get(); },
            [camRef, field, partner, isMin](float v, float) {
                MyAutoCam* c = camRef.get();
                if (!c) return;
                c->*field = v;
                // With a minimum of 10 and a maximum of 20, setting the minimum to 25 also makes
                // the maximum 25, and setting the maximum to 8 pulls the minimum down to 8. A
                // partner that still fits is left alone.
                if (isMin ? c->*partner < v : c->*partner > v) c->*partner = v;
            },
            min, max, small, big);
    };
    // The flag must be true exactly when the first field is the minimum. Reversed, the test would
    // drag the partner along on ordinary changes and leave the crossed ranges as they are.
    rangeRow("rangeDistanceMinDistance", &MyAutoCam::rangeDistanceMinDistance, &MyAutoCam::rangeDistanceMaxDistance,
             true, 5, 40, 1, 5);
    // Both rows of a pair share the same limits, here 5 to 40, so a value carried over to the
    // partner is also within the partner's own row.
    rangeRow("rangeDistanceMaxDistance", &MyAutoCam::rangeDistanceMaxDistance, &MyAutoCam::rangeDistanceMinDistance,
             false, 5, 40, 1, 5);
    LiveField<MyAutoCam> coef{camRef, &MyAutoCam::camRangeDistanceChangeSpeedCoef};
    AddButtonsSliderItem("camRangeDistanceChangeSpeedCoef", [coef] { return coef.Get(); },
                         [coef](float v, float) { coef.Set(v); }, 1, 100, 1, 10);
    rangeRow("rangeDistanceMinSpeed", &MyAutoCam::rangeDistanceMinSpeed, &MyAutoCam::rangeDistanceMaxSpeed, true, 5,
             300, 1, 10);
    rangeRow("rangeDistanceMaxSpeed", &MyAutoCam::rangeDistanceMaxSpeed, &MyAutoCam::rangeDistanceMinSpeed, false, 5,
             300, 1, 10);
}

void DrivingTuningPanel::Register() {
    engine::ComponentRegistry::Get().Add<DrivingTuningPanel>("DrivingTuningPanel").Inherit("SettingsListBasePanel");
}

} // namespace drift
