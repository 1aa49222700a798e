/*
 * Moves a computer car along the road spline by writing its transform; physics takes over only at
 * death. SetupBotSettings has to come before Start for its side to count, since Start draws the
 * road offset from it. In each racing frame Update turns speed into an advance of currentT and
 * places the car, and the side change, wheels and tyre effects then work from that result. Trigger
 * callbacks feed the same state by cutting speed or counting drift zones, until SetDead releases
 * the body.
 */
#include "game/cars/CarBot.h"

#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "game/cars/Car.h"
#include "game/cars/CarSound.h"
#include "game/cars/HittableObstacle.h"
#include "game/cars/SmokeController.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/race/BezierSpline.h"
#include "game/race/GameController.h"
#include "game/util/UtilsCommon.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(CarBot, DI::Injectable, gdManager, dbMandager)

namespace {
using engine::Quaternion;
using engine::Vector3;

void SetLayerRecursively(engine::GameObject* go, int layer) {
    go->setLayer(layer);
    for (engine::Transform* c : go->transform()->children()) SetLayerRecursively(c->gameObject(), layer);
}

// Dropping the height leaves only the turn when two directions are compared, so a crest or dip
// does not count as a bend.
Vector3 Horizontal(Vector3 v) { return {v.x, 0, v.z}; }
} // namespace

BezierSpline* CarBot::RoadSpline() const {
    GameController* gc = GameController::Instance();
    return gc ? gc->RoadSplineCenter.get() : nullptr;
}

float CarBot::ZPosition() const { return transform()->position().z; }

void CarBot::SetupBotSettings(const BotSettings& settings) {
    botSettings = settings;
    GameController* gc = GameController::Instance();
    Car* player = gc ? gc->playerCar() : nullptr;
    MaxSpeed = settings.botMaxSpeedPartOfPlayerSpeed * (player ? player->MaxSpeed : MaxSpeed);
    currentT = settings.spawnBotPositionTrackPart;
    if (gc && !gc->botColors.empty()) ApplyColor(UtilsCommon::GetRandom(gc->botColors));
}

void CarBot::ApplyColor(engine::Color settingsBodyColor) {
    for (auto& r : renderersToPaint)
        if (auto* renderer = r.get()) renderer->material()->SetColor("_MaskedColor", settingsBodyColor);
}

const TrackBotsSettings* CarBot::GetCurrentTrackBotsSettings() const {
    GameController* gc = GameController::Instance();
    const JSONDataHolder* data = gc ? gc->dataDict() : nullptr;
    if (!data) return nullptr;
    const std::string& id = gc->currentTrackGenerationData().botSettingsId;
    for (const auto& s : data->trackBotsSettings)
        if (s.id == id) return &s;
    return nullptr;
}

void CarBot::SetCarPositionByT(float t, bool applyRotation) {
    BezierSpline* spline = RoadSpline();
    if (!spline) return;
    // The position goes first because GetSplineLookRotationByT casts its ray from wherever the car
    // stands now.
    transform()->setPosition(spline->GetPoint(t));
    if (applyRotation) transform()->setRotation(GetSplineLookRotationByT(t));
}

// Uses the road's surface normal as up, so the car tilts with the ground. The ray starts one unit
// above the car and is 10 long, reaching 9 below it; with no hit, world up is kept.
Quaternion CarBot::GetSplineLookRotationByT(float t) const {
    Vector3 up = Vector3::up();
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(transform()->position() + Vector3::up(), Vector3::down(), 10,
                                 engine::Layers::Mask(engine::Layers::Road), hit))
        up = hit.normal;
    BezierSpline* spline = RoadSpline();
    Vector3 dir = spline ? spline->GetDirection(t) : transform()->forward();
    return Quaternion::LookRotation(dir, up);
}

void CarBot::Start() {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    gameObject()->setLayer(engine::Layers::Bot);
    if (BezierSpline* spline = RoadSpline()) {
        // The nearest point on the spline replaces the currentT that SetupBotSettings stored, so
        // the car's actual place decides where it begins.
        currentT = spline->GetNearestT(transform()->position(), 0.0005f);
        SetCarPositionByT(currentT, true);
    }
    // The sign of initialSide picks the side of the road and the random draw the distance: -1 with
    // a draw of 4 gives -4.
    targetSideShift = botSettings.initialSide * engine::Random::Range(minSideShift, maxSideShift);
    distanceFromSplineCurrent = targetSideShift; // spawned on its side, not in the middle of the road
    if (const TrackBotsSettings* s = GetCurrentTrackBotsSettings())
        distanceToPlayerToStartCastSideChange =
            engine::Random::Range(s->minDistanceToPlayerToStartChangeLine, s->maxDistanceToPlayerToStartChangeLine);

    engine::GameObject* detector = engine::GameObject::Create(TRICK_DRIVE_DETECTOR_TAG, transform());
    detector->transform()->setPosition(transform()->position());
    detector->transform()->setRotation(transform()->rotation());
    detector->transform()->setLocalScale({7, 2, 13});
    detector->setTag(TRICK_DRIVE_DETECTOR_TAG);
    SetLayerRecursively(detector, engine::Layers::Bot);
    auto* box = detector->AddComponent<engine::BoxCollider>();
    box->isTrigger = true;
    // A body of its own keeps the volume's contacts apart from the bot's: an obstacle beside the bot
    // must not count as hitting it.
    auto* detectorBody = detector->AddComponent<engine::Rigidbody>();
    detectorBody->isKinematic = true;
    detectorBody->useGravity = false;
    TrickDetectorGO = detector;

    if (Car* car = gameObject()->GetComponent<Car>()) {
        fwdWheels = car->fwdWheels;
        rearWheels = car->rearWheels;
        mainCollider = car->mainCollider;
    }
    m_rigidbody = gameObject()->GetComponent<engine::Rigidbody>();
    // A kinematic body with a trigger collider is not pushed around by contacts, so the spline
    // alone decides the position and hits arrive through OnTriggerEnter. SetDead reverses both
    // settings.
    if (auto* body = m_rigidbody.get()) body->isKinematic = true;
    if (auto* col = mainCollider.get()) col->isTrigger = true;
    smokeController = gameObject()->GetComponent<SmokeController>();
    if (auto* smoke = smokeController.get()) {
        smoke->skidsIsEnabled = false;
        smoke->smokeIsEnabled = false;
    }
    // The offset is applied from the first frame so a waiting bot already stands on its side.
    UpdatePositionAndRotation(0);
    m_started = true;
}

void CarBot::Update() {
    GameController* gc = GameController::Instance();
    if (!gc) return;
    if (GDManager* gd = gdManager.get(); gd && gd->isPaused()) return;
    // This stands ahead of the race state check so that a falling wreck is still handled after the
    // race ends. Dropping below -10 can remove it sooner than the delay set in SetDead.
    if (isDead) {
        if (transform()->position().y < -10) {
            std::erase_if(gc->carBotInstances, [this](const engine::Ref<CarBot>& b) { return b.get() == this; });
            engine::World::Get().Destroy(gameObject());
        }
        return;
    }
    if (gc->currentState() != GameState::Racing) return;
    if (currentT >= 1) {
        m_finished = true;
        return;
    }
    float dt = engine::Time::deltaTime();
    // Below the limit speed grows evenly, by default 5 km/h per second, and min stops an
    // overshoot. Otherwise, as when the finish sets MaxSpeed to 0, it eases: with dt 0.02 a tenth
    // of the gap goes each frame, 200 to 180 to 162.
    if (m_currentSpeed < MaxSpeed)
        m_currentSpeed = std::min(m_currentSpeed + acceleration * dt, MaxSpeed);
    else
        m_currentSpeed = engine::Mathf::Lerp(m_currentSpeed, MaxSpeed, 5 * dt);
    // The move comes first: the side check measures from the new position and the wheels steer by
    // the targetDA it computes.
    UpdatePositionAndRotation(dt);
    CheckSideChange();
    UpdateWheels();
    UpdateTyreEffects();
}

void CarBot::UpdatePositionAndRotation(float dt) {
    BezierSpline* spline = RoadSpline();
    if (!spline) return;
    Vector3 p;
    if (dt > 0) {
        // Distance along the road becomes a parameter step here: 180 km/h is 50 m/s, so a 0.02 s
        // frame asks for the step that covers 1 m.
        splineDtCurrentFrame = spline->GetDTByDist(currentT, GetCurrentSpeedMpS() * dt, 0.00005f);
        Vector3 d1 = Horizontal(spline->GetDirection(currentT));
        // Dividing the step by dt gives the parameter rate per second, so this samples the road
        // half a second ahead at the present speed, whatever the frame length.
        Vector3 d2 = Horizontal(spline->GetDirection(currentT + splineDtCurrentFrame * 0.5f / dt));
        float bend = Vector3::Angle(d1, d2);
        currentT += splineDtCurrentFrame;
        p = spline->GetPoint(currentT);
        targetDA = 0;
        // In a drift zone the nose turns off the road by 35 degrees for a bend of 3 or less and 45
        // for 10 or more; 6.5 gives 40. The sign of the cross product turns it into the bend.
        if (DriftIsEnabled())
            targetDA = engine::Mathf::Lerp(35, 45, engine::Mathf::InverseLerp(3, 10, bend)) *
                       engine::Mathf::Sign(Vector3::Cross(d1, d2).y);
        Vector3 q = spline->GetPoint(currentT + splineDtCurrentFrame * 0.2f / dt);
        Vector3 look = q - p;
        // Standing still there is no "ahead": fall back to the road direction.
        if (look.magnitude() < 1e-5f) look = spline->GetDirection(currentT);
        Quaternion target = Quaternion::LookRotation(look, Vector3::up()) * Quaternion::Euler(0, targetDA, 0);
        transform()->setRotation(Quaternion::Lerp(transform()->rotation(), target, engine::Mathf::Clamp01(5 * dt)));
        // The offset chases targetSideShift, so a side change needs only a new target: with the
        // default coefficient and dt 0.02, going from 4 to -4 first moves to 3.2.
        distanceFromSplineCurrent =
            engine::Mathf::Lerp(distanceFromSplineCurrent, targetSideShift, sideMoveCoef * dt);
    } else {
        p = spline->GetPoint(currentT);
    }
    // Sideways is taken from the road's direction and not the car's, so a drifting nose does not
    // swing the car across the road.
    Vector3 right = Quaternion::Euler(0, 90, 0) * spline->GetDirection(currentT);
    transform()->setPosition(p + right * distanceFromSplineCurrent);
    if (auto* body = m_rigidbody.get()) {
        body->velocity = Vector3::zero();
        body->angularVelocity = Vector3::zero();
    }
    // As a child the detector turns with the drift angle, so its rotation is set back to the road
    // after the car has turned.
    if (auto* detector = TrickDetectorGO.get())
        detector->transform()->setRotation(Quaternion::LookRotation(spline->GetDirection(currentT), Vector3::up()));
}

void CarBot::CheckSideChange() {
    if (sideChangeWasCasted) return;
    GameController* gc = GameController::Instance();
    if (!gc || gc->currentTrackGenerationData().trackNum < 2) return;
    engine::GameObject* player = gc->carInstance();
    const TrackBotsSettings* s = GetCurrentTrackBotsSettings();
    if (!player || !s) return;
    float d = Vector3::Distance(player->transform()->position(), transform()->position());
    // There is one roll per bot. The flag is set even when the roll fails, so a bot that stays on
    // its side is not asked again every frame.
    if (s->minDistanceToPlayerToChangeLine < d && d < distanceToPlayerToStartCastSideChange) {
        if (UtilsCommon::TryProbabilityPercent(s->probabilityToChangeSide)) StartTask(SmokeAndSwitchSide());
        sideChangeWasCasted = true;
    }
}

// Runs across frames: smoke for half a second, then the target flips to the other side, and the
// smoke stays on 0.15 s longer to cover the start of the move.
engine::Task CarBot::SmokeAndSwitchSide() {
    m_switchSmoke = true;
    co_await engine::WaitForSeconds{0.5f};
    targetSideShift =
        std::fabs(engine::Random::Range(minSideShift, maxSideShift)) * engine::Mathf::Sign(-targetSideShift);
    if (auto* sound = gameObject()->GetComponent<CarSound>()) sound->PlaySideSwap();
    co_await engine::WaitForSeconds{0.15f};
    m_switchSmoke = false;
}

void CarBot::UpdateWheels() {
    // The wheels' spin and steer are only looked at: a headless run, which never draws, skips them.
    if (engine::Application::Get().isHeadless()) return;
    float dt = engine::Time::deltaTime();
    float spin = dt > 0 ? -(engine::Time::time() * wheelRotationSpeed) / dt : 0.f;
    // Front wheels are turned back by the drift angle, so they keep pointing roughly down the road
    // while the body slides.
    for (auto& w : fwdWheels)
        if (auto* go = w.get()) go->transform()->setLocalRotation(Quaternion::Euler(spin, -targetDA, 0));
    for (auto& w : rearWheels)
        if (auto* go = w.get()) go->transform()->Rotate({-wheelRotationSpeed, 0, 0});
}

// A drifting bot smokes and marks the road like the player's car; the side change puffs on its own.
void CarBot::UpdateTyreEffects() {
    SmokeController* smoke = smokeController.get();
    if (!smoke) return;
    smoke->smokeIsEnabled = m_switchSmoke || DriftIsEnabled();
    smoke->skidsIsEnabled = DriftIsEnabled();
}

void CarBot::SetDead() {
    GameController* gc = GameController::Instance();
    if (isDead || !gc || gc->currentState() != GameState::Racing) return;
    isDead = true;
    SetLayerRecursively(gameObject(), engine::Layers::PlayerNonCollide);
    if (auto* body = m_rigidbody.get()) {
        body->isKinematic = false;
        body->useGravity = true;
        body->constraints = engine::RigidbodyConstraints::None;
        body->interpolation = engine::RigidbodyInterpolation::Interpolate;
        // The throw goes along world z and not the car's heading: at 180 km/h it is 47.5 along z
        // and 20 up.
        body->velocity = Vector3{0, 0, 1} * GetCurrentSpeedMpS() * 0.95f + Vector3{0, 20, 0};
        body->angularVelocity = engine::Random::onUnitSphere() * 155.f;
    }
    if (auto* col = mainCollider.get()) col->isTrigger = false;
    if (auto* detector = TrickDetectorGO.get()) detector->SetActive(false);
    // Update no longer reaches UpdateTyreEffects for a dead bot, so a side change still in
    // progress cannot turn the smoke back on.
    if (auto* smoke = smokeController.get()) {
        smoke->smokeIsEnabled = false;
        smoke->skidsIsEnabled = false;
    }
    if (auto* fx = explosionFX.get()) fx->SetActive(true);
    engine::World::Get().Destroy(gameObject(), DEAD_DESTROY_DELAY);
}

void CarBot::OnTriggerEnter(engine::Collider* other) {
    if (!enabled() || !other || isDead) return;
    engine::GameObject* go = other->gameObject();
    if (go->CompareTag("Obstacle") || go->CompareTag("Zombie")) {
        if (auto* sound = gameObject()->GetComponent<CarSound>())
            sound->PlayImpact(go->CompareTag("Zombie") ? CarSound::Impact::Zombie : CarSound::Impact::Obstacle);
        if (auto* hittable = go->GetComponent<HittableObstacle>()) {
            m_currentSpeed = hittable->obstacleSpeedCoef * m_currentSpeed;
            hittable->OnHitByPlayer(m_currentSpeed, transform()->position());
        } else {
            m_currentSpeed *= ObstacleSpeedCoef;
            engine::World::Get().Destroy(go);
        }
    } else if (go->CompareTag("Finish")) {
        MaxSpeed = 0;
    } else if (go->CompareTag("DriftStatusChanger")) {
        // A count and not a flag, so overlapping zones work: entering a second before leaving the
        // first goes 1, 2, 1 and the drift holds.
        ++enteredDriftZones;
    }
}

void CarBot::OnTriggerExit(engine::Collider* other) {
    if (!enabled() || !other) return;
    if (other->gameObject()->CompareTag("DriftStatusChanger")) --enteredDriftZones;
}

CarDriveState CarBot::GetDriveState() const {
    CarDriveState s = DriveStateOnRoad(m_currentSpeed, currentT, splineDtCurrentFrame);
    // Drift smoke lingers like a pressed player's; the idle puffs are short.
    s.isGettingInput = DriftIsEnabled();
    return s;
}

// Tuning values and object references are exposed by name; running state such as currentT is left
// out, since Start and Update set it.
void CarBot::Register() {
    engine::ComponentRegistry::Get()
        .Add<CarBot>("CarBot")
        .Field("acceleration", &CarBot::acceleration)
        .Field("MaxSpeed", &CarBot::MaxSpeed)
        .Field("minSideShift", &CarBot::minSideShift)
        .Field("maxSideShift", &CarBot::maxSideShift)
        .Field("sideMoveCoef", &CarBot::sideMoveCoef)
        .Field("ObstacleSpeedCoef", &CarBot::ObstacleSpeedCoef)
        .Field("renderersToPaint", &CarBot::renderersToPaint)
        .Field("explosionFX", &CarBot::explosionFX)
        .Field("wheelRotationSpeed", &CarBot::wheelRotationSpeed);
}

} // namespace drift
