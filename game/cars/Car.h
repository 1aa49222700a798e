#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "game/framework/DependencyInjector.h"
#include "game/cars/CarDriveState.h"
#include "game/race/GameState.h"
#include "game/race/IPlacableCar.h"

namespace engine {
class Collider;
class Renderer;
} // namespace engine

namespace drift {

class BezierSpline;
class CarSound;
class CarBot;
class DB;
class GDManager;
class GameController;

// Drives the player's car along the race spline: one press swaps the road side at a fixed drift
// angle, speed rises by itself to the top speed. Keeps health, post-hit immunity, the distance ridden
// and the race place. Lives on the car template next to the bot driver; the race controller disables
// whichever of the two it does not want.
class Car : public engine::Component, public DI::Injectable, public IPlacableCar, public ICarDriveSource {
public:
    DI::Dependency<GDManager> gdManager;
    DI::Dependency<DB> dbMandager;

    float maxDistanceFromSpline = 5;
    float distanceFromSplineChangeCoef = 2;
    float distanceFromSplineCurrent = 0;
    float acceleration = 5;
    float driftAddAcceleration = 100;
    float brakesAcceleration = 5;
    float brakesAntiDriftAddAcceleration = 100;
    float MaxSpeed = 250;
    std::vector<engine::Ref<engine::GameObject>> fwdWheels;
    std::vector<engine::Ref<engine::GameObject>> rearWheels;
    engine::Ref<engine::Collider> mainCollider;
    float maxHP = 3;
    float DriftAddMaxSpeed = 100;
    float AntiDriftMinusMaxSpeed = 100;
    float currentT = 0;
    float targetDA = 0;
    int enteredDriftZones = 0;
    float splineDtCurrentFrame = 0;
    float maxDA = 50;
    bool isImmune = false;
    std::vector<engine::Ref<engine::Renderer>> allRenderers;
    float totalScoresMultiplier = 1;
    float totalRideLength = 0;
    engine::Vector3 lastCarPosition;
    float targetDistanceFromSpline = 0;
    float wheelRotationSpeed = 40;
    // Bots that already gave a close call / a near miss this race; a destroyed bot's entry reads null.
    std::vector<engine::Ref<CarBot>> closeCallBotsDone;
    std::vector<engine::Ref<CarBot>> nearMissCallBotsDone;

    float currentSpeed() const { return m_currentSpeed; }
    void setCurrentSpeed(float v) { m_currentSpeed = v; }
    float currentHP() const { return m_currentHP; }
    void setCurrentHP(float v) { m_currentHP = v; }
    int Place() const { return m_place; }
    void SetPlace(int place) override { m_place = place; }
    bool Finished() const override { return m_finished; }
    float TPosition() const override { return currentT; }
    float ZPosition() const;

    bool isDead() const { return m_currentHP <= 0; }
    bool ShouldDrift() const { return enteredDriftZones > 0; }
    bool DriftIsEnabled() const { return ShouldDrift(); }
    float MaxSpeedTotal() const { return MaxSpeed > 0 ? MaxSpeed : 0; }
    float AccelerationTotal() const { return acceleration + (DriftIsEnabled() ? driftAddAcceleration : 0); }
    float BrakesAccelerationTotal() const { return brakesAcceleration; }
    float GetCurrentSpeedMpS() const { return m_currentSpeed * 0.2777778f; }
    float GetMaxSpeed() const { return MaxSpeed; }
    void SetMaxSpeed(float x) { MaxSpeed = x; }
    BezierSpline* RoadSpline() const;

    void SetCarPositionByT(float t, bool applyRotation);
    engine::Quaternion GetSplineLookRotationByT(float t) const;
    void ApplyUpgrades();
    void UpdateCar(float dt);
    void UpdateCarPositionAndRotation(float dt);
    void UpdateWheels();
    void DecreaseHpIfNotImmune(int hpDecrease);
    void CheckHP();
    void SetCarVisible(bool visible);
    // Paints the car-paint parts with the player's selected body colour.
    void ApplyColor(engine::Color settingsBodyColor);

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    void Instance_onGameStateChanged(GameState state);
    void InputPanel_onGettingInputChange(bool input);

    CarDriveState GetDriveState() const override;

    // Whether the application is in the garage-and-race state: the car drives only then. The main
    // state says so when it becomes current and when it stops being current.
    static void SetInMainState(bool inMainState) { s_inMainState = inMainState; }
    static bool inMainState() { return s_inMainState; }

    static void Register();

    DI_DECLARE_DEPENDENCIES();

private:
    static inline bool s_inMainState = false;
    engine::Task ImmunityTask();
    void ThrowBall(engine::GameObject* ball);
    void HitBot(engine::GameObject* botObject);
    void CheckCloseCallOrNearMiss(engine::GameObject* detector);
    bool RaceIsOn() const;
    CarSound* Sound() const;

    float m_currentSpeed = 0;
    float m_currentHP = 0;
    int m_place = 10;
    bool m_finished = false;
    engine::Color m_bodyColor = engine::Color::white();
    bool m_subscribedToState = false;
};

} // namespace drift
