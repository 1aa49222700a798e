#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "game/cars/BotSettings.h"
#include "game/cars/CarDriveState.h"
#include "game/framework/DependencyInjector.h"
#include "game/race/IPlacableCar.h"

namespace engine {
class Collider;
class Renderer;
class Rigidbody;
} // namespace engine

namespace drift {

class BezierSpline;
class DB;
class GDManager;
class SmokeController;
struct TrackBotsSettings;

// Drives one computer car along the race spline at a side offset: accelerates to a share of the
// player's top speed, drifts through drift zones by the bend's angle, may switch sides once in a
// puff of smoke when the player comes near, and flies off when the player rams it. Lives on every car
// template beside the player's Car; the race controller disables whichever of the two it does not want.
class CarBot : public engine::Component, public DI::Injectable, public IPlacableCar, public ICarDriveSource {
public:
    static constexpr const char* TRICK_DRIVE_DETECTOR_TAG = "TrickDriveDetector";

    DI::Dependency<GDManager> gdManager;
    DI::Dependency<DB> dbMandager;

    int carMetaId = 0;
    float acceleration = 5;
    float MaxSpeed = 250;
    float minSideShift = 3;
    float maxSideShift = 6;
    float targetSideShift = 0;
    float distanceFromSplineCurrent = 0;
    float sideMoveCoef = 5;
    float ObstacleSpeedCoef = 0.3f;
    BotSettings botSettings;
    std::vector<engine::Ref<engine::Renderer>> renderersToPaint;
    bool isDead = false;
    engine::Ref<engine::GameObject> explosionFX;
    float currentT = 0;
    float targetDA = 0;
    int enteredDriftZones = 0;
    float splineDtCurrentFrame = 0;
    engine::Ref<engine::GameObject> TrickDetectorGO;
    std::vector<engine::Ref<engine::GameObject>> fwdWheels;
    std::vector<engine::Ref<engine::GameObject>> rearWheels;
    engine::Ref<engine::Collider> mainCollider;
    float distanceToPlayerToStartCastSideChange = 0;
    engine::Ref<SmokeController> smokeController;
    engine::Ref<engine::Rigidbody> m_rigidbody;
    bool sideChangeWasCasted = false;
    float wheelRotationSpeed = 30;

    // Seconds after death before the bot's object goes.
    static constexpr float DEAD_DESTROY_DELAY = 4;

    float currentSpeed() const { return m_currentSpeed; }
    void setCurrentSpeed(float v) { m_currentSpeed = v; }
    int Place() const { return m_place; }
    void SetPlace(int place) override { m_place = place; }
    bool Finished() const override { return m_finished; }
    float TPosition() const override { return currentT; }
    float ZPosition() const;
    bool ShouldDrift() const { return enteredDriftZones > 0; }
    bool DriftIsEnabled() const { return ShouldDrift(); }
    float GetCurrentSpeedMpS() const { return m_currentSpeed * 0.2777778f; }
    BezierSpline* RoadSpline() const;

    void SetupBotSettings(const BotSettings& settings);
    void SetDead();
    void ApplyColor(engine::Color settingsBodyColor);
    // The paint a bot really wears: the colour mixed with just enough white to reach PAINT_MIN_LUMINANCE.
    // Pure black (one of the bot colours) has no diffuse light to show, so on a night road a black bot
    // was a flat, nearly invisible block; lifted, it is a dark graphite that still takes the light.
    static engine::Color ReadablePaint(engine::Color color);
    static constexpr float PAINT_MIN_LUMINANCE = 0.25f;
    // Null when the design data or the track record has no match.
    const TrackBotsSettings* GetCurrentTrackBotsSettings() const;
    void SetCarPositionByT(float t, bool applyRotation);
    engine::Quaternion GetSplineLookRotationByT(float t) const;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;

    CarDriveState GetDriveState() const override;

    static void Register();

    DI_DECLARE_DEPENDENCIES();

private:
    void UpdatePositionAndRotation(float dt);
    void CheckSideChange();
    void UpdateWheels();
    void UpdateTyreEffects();
    engine::Task SmokeAndSwitchSide();

    float m_currentSpeed = 0;
    int m_place = 10;
    bool m_finished = false;
    bool m_switchSmoke = false; // the side change's puff is on
};

} // namespace drift
