/*
 * Moves the player's car by advancing a parameter along the road spline and writing the transform
 * directly, with a sideways offset that each press flips. While the race is on, UpdateCar settles
 * the speed, then the position, then the wheels, and last adds up the distance ridden. Trigger and
 * collision callbacks turn contacts into damage, gems, tricks or the end of the race, which they
 * report to GameController. Start must have run in the main state first, because it hooks up the
 * race and input events, fills the health and finds the car's place on the spline.
 */
#include "game/cars/Car.h"

#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "game/cars/CarBot.h"
#include "game/cars/CarSound.h"
#include "game/cars/Coin.h"
#include "game/cars/HittableObstacle.h"
#include "game/cars/InputPanel.h"
#include "game/cars/SmokeController.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/framework/TimeHelper.h"
#include "game/progress/UserDataController.h"
#include "game/race/BezierSpline.h"
#include "game/race/GameController.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(Car, DI::Injectable, gdManager, dbMandager)


namespace {
using StateHandler = engine::Delegate<void(GameState)>;
using InputHandler = engine::Delegate<void(bool)>;

void SetLayerRecursively(engine::GameObject* go, int layer) {
    go->setLayer(layer);
    for (engine::Transform* c : go->transform()->children()) SetLayerRecursively(c->gameObject(), layer);
}

// Vibration is the player's choice, kept with the progress; without a loaded progress the default
// settings apply.
void PlayHapticIfVibrationOn(GDManager* gd, engine::HapticPattern pattern) {
    UserDataController* progress = gd ? gd->userDataController() : nullptr;
    bool vibrateOn = progress ? progress->userSettings.VibrateOn : UserSettings{}.VibrateOn;
    if (vibrateOn) engine::Haptics::Current().Play(pattern);
}
} // namespace

// Null when there is no game controller or it has no spline, so callers check the result before
// they use it.
BezierSpline* Car::RoadSpline() const {
    GameController* gc = GameController::Instance();
    return gc ? gc->RoadSplineCenter.get() : nullptr;
}

float Car::ZPosition() const { return transform()->position().z; }

bool Car::RaceIsOn() const {
    GameController* gc = GameController::Instance();
    return gc && gc->currentState() == GameState::Racing;
}

// Outside the main state nothing is set up: no injection, no subscriptions and no health. The flag
// therefore has to be set before this component starts.
void Car::Start() {
    if (!s_inMainState) return;
    DI::DependencyInjector::MakeDependenciesInjected(this);
    gameObject()->setLayer(engine::Layers::Player);
    if (GameController* gc = GameController::Instance()) {
        gc->onGameStateChanged.Subscribe(StateHandler::Bind<&Car::Instance_onGameStateChanged>(this));
        // Remembered so that OnDestroy removes the handler only if it was added; Start may return
        // early or find no controller.
        m_subscribedToState = true;
    }
    m_currentHP = maxHP;
    if (BezierSpline* spline = RoadSpline()) {
        // The car is snapped from wherever it was placed to the nearest point of the centre line,
        // and currentT continues from there.
        currentT = spline->GetNearestT(transform()->position(), 0.001f);
        SetCarPositionByT(currentT, true);
    }
    InputPanel::onGettingInputChange.Subscribe(InputHandler::Bind<&Car::InputPanel_onGettingInputChange>(this));
    // The template is shared with the bots, whose detectors are matched in
    // CheckCloseCallOrNearMiss; the player's own is switched off.
    if (engine::Transform* detector = transform()->Find("TrickDriveDetector"))
        detector->gameObject()->SetActive(false);
    // Collected once here, because SetCarVisible goes through this list at every blink of the
    // immunity.
    allRenderers.clear();
    for (engine::Renderer* r : gameObject()->GetComponentsInChildren<engine::Renderer>(true)) allRenderers.push_back(r);
    if (auto* smoke = gameObject()->GetComponent<SmokeController>()) {
        smoke->smokeIsEnabled = true;
        smoke->skidsIsEnabled = true;
    }
    // The transform is written from the spline each frame, so physics forces must not move the
    // body as well.
    if (auto* body = gameObject()->GetComponent<engine::Rigidbody>()) body->isKinematic = true;
}

void Car::OnDestroy() {
    if (m_subscribedToState)
        if (GameController* gc = GameController::Instance())
            gc->onGameStateChanged.Remove(StateHandler::Bind<&Car::Instance_onGameStateChanged>(this));
    InputPanel::onGettingInputChange.Remove(InputHandler::Bind<&Car::InputPanel_onGettingInputChange>(this));
}

void Car::Instance_onGameStateChanged(GameState state) {
    if (state != GameState::Racing) return;
    ApplyUpgrades();
    // Counting from the start position, not the world origin, keeps the first frame out of the score.
    lastCarPosition = transform()->position();
}

// Only the press counts, not the release. The first press leaves the centre towards the sign of
// XInput; later ones mirror the target, so +5 becomes -5. The drift angle takes the opposite sign:
// with a maxDA of 50, a target of +5 gives -50 degrees. Only targets change here, and
// UpdateCarPositionAndRotation moves towards them.
void Car::InputPanel_onGettingInputChange(bool input) {
    if (!RaceIsOn() || !input) return;
    if (targetDistanceFromSpline != 0)
        targetDistanceFromSpline = -targetDistanceFromSpline;
    else
        targetDistanceFromSpline = engine::Mathf::Sign(InputPanel::XInput) * maxDistanceFromSpline;
    targetDA = -engine::Mathf::Sign(targetDistanceFromSpline) * maxDA;
    if (CarSound* sound = Sound()) sound->PlaySideSwap();
}

void Car::ApplyUpgrades() {
    GDManager* gd = gdManager.get();
    UserDataController* progress = gd ? gd->userDataController() : nullptr;
    // Without a loaded progress the multiplier keeps its earlier value, which is 1 by default.
    if (progress) totalScoresMultiplier = progress->GetScoresMultiplierForCar(progress->LastSelectedCarId);
}

void Car::SetCarPositionByT(float t, bool applyRotation) {
    BezierSpline* spline = RoadSpline();
    if (!spline) return;
    // The position is set before the rotation because GetSplineLookRotationByT casts its ray from
    // the car's current position, not from the point at t.
    transform()->setPosition(spline->GetPoint(t));
    if (applyRotation) transform()->setRotation(GetSplineLookRotationByT(t));
}

engine::Quaternion Car::GetSplineLookRotationByT(float t) const {
    engine::Vector3 up = engine::Vector3::up();
    engine::RaycastHit hit;
    // The ray starts one unit above the car and sees only the road layer, so the car tilts with
    // the surface under it. If nothing is hit, the world's up is used.
    if (engine::Physics::Raycast(transform()->position() + engine::Vector3::up(), engine::Vector3::down(), 10,
                                 engine::Layers::Mask(engine::Layers::Road), hit))
        up = hit.normal;
    BezierSpline* spline = RoadSpline();
    engine::Vector3 dir = spline ? spline->GetDirection(t) : transform()->forward();
    return engine::Quaternion::LookRotation(dir, up);
}

void Car::Update() { UpdateCar(engine::Time::deltaTime()); }

void Car::UpdateCar(float dt) {
    if (!s_inMainState) return;
    // Speed and position are simply left as they are during a pause, so the ride resumes where it
    // stopped.
    if (GDManager* gd = gdManager.get(); gd && gd->isPaused()) return;
    if (!RaceIsOn()) return;

    // The speed approaches the top from either side and is clamped so it cannot overshoot. With a
    // top of 250, a speed of 249, an acceleration of 5 and dt 0.02 it becomes 249.1; in a drift
    // zone the rate is 105, the sum would be 251.1, and 250 is kept.
    const float top = MaxSpeedTotal();
    if (m_currentSpeed < top)
        m_currentSpeed = std::min(m_currentSpeed + AccelerationTotal() * dt, top);
    else if (m_currentSpeed > top)
        m_currentSpeed = std::max(m_currentSpeed - brakesAcceleration * dt, top);

    UpdateCarPositionAndRotation(dt);
    UpdateWheels();

    if (currentT >= 1) {
        engine::Log::Info("Finished!!!");
        m_place = 1;
        if (GameController* gc = GameController::Instance()) gc->OnPlayerFinished();
    }
    engine::Vector3 pos = transform()->position();
    // Measured between actual positions, so sideways movement during a swap counts too.
    totalRideLength += engine::Vector3::Distance(pos, lastCarPosition);
    lastCarPosition = pos;
}

void Car::UpdateCarPositionAndRotation(float dt) {
    BezierSpline* spline = RoadSpline();
    // A zero dt must stop here, since the look-ahead below divides by it.
    if (!spline || dt <= 0) return;
    // The spline parameter does not grow evenly with distance, so the metres for this frame are
    // converted at the current spot. At speed 250 the car does about 69.4 m/s, or 1.39 m in a
    // frame of 0.02 s.
    splineDtCurrentFrame = spline->GetDTByDist(currentT, GetCurrentSpeedMpS() * dt, 0.00005f);
    currentT += splineDtCurrentFrame;
    engine::Vector3 p = spline->GetPoint(currentT);
    // A point 0.2 seconds ahead at the current pace. With dt 0.02 that is ten times this frame's
    // step, so the distance looked ahead does not depend on the frame rate.
    engine::Vector3 q = spline->GetPoint(currentT + splineDtCurrentFrame * 0.2f / dt);

    engine::Vector3 look = q - p;
    // Standing still there is no "ahead": fall back to the road direction.
    if (look.magnitude() < 1e-5f) look = spline->GetDirection(currentT);
    engine::Quaternion target =
        engine::Quaternion::LookRotation(look, engine::Vector3::up()) * engine::Quaternion::Euler(0, targetDA, 0);
    // Closes a share of the remaining angle each frame: a tenth at dt 0.02, all of it from dt 0.2
    // on. This is what turns the sudden jump of targetDA into a smooth swing.
    transform()->setRotation(engine::Quaternion::Lerp(transform()->rotation(), target, engine::Mathf::Clamp01(5 * dt)));

    // The offset moves at a constant rate. With a coefficient of 2, going from -5 to +5 takes five
    // seconds. When the rest is no longer than one step it lands exactly on the target; otherwise
    // it would jitter around it.
    float diff = targetDistanceFromSpline - distanceFromSplineCurrent;
    float step = std::fabs(dt * distanceFromSplineChangeCoef);
    if (std::fabs(diff) <= step)
        distanceFromSplineCurrent = targetDistanceFromSpline;
    else
        distanceFromSplineCurrent += dt * distanceFromSplineChangeCoef * engine::Mathf::Sign(diff);

    engine::Vector3 right = engine::Quaternion::Euler(0, 90, 0) * spline->GetDirection(currentT);
    // The offset is added to the centre-line point and not to the previous position, so errors do
    // not build up over the frames.
    transform()->setPosition(p + right * distanceFromSplineCurrent);
}

void Car::UpdateWheels() {
    // The wheels' spin and steer are only looked at: a headless run, which never draws, skips them.
    if (engine::Application::Get().isHeadless()) return;
    float dt = engine::Time::deltaTime();
    float spin = dt > 0 ? -(engine::Time::time() * wheelRotationSpeed) / dt : 0.f;
    // The front wheels show at most 40 degrees, so a drift angle of 50 turns the body further than
    // the wheels.
    float steer = engine::Mathf::Clamp(targetDA, -40.f, 40.f);
    for (auto& w : fwdWheels)
        if (auto* go = w.get()) go->transform()->setLocalRotation(engine::Quaternion::Euler(spin, steer, 0));
    for (auto& w : rearWheels)
        if (auto* go = w.get()) go->transform()->Rotate({-wheelRotationSpeed, 0, 0});
}

// Every loss of health goes through here, so immunity and the cheat are checked in one place. With
// 3 health, three separate hits of one point end the race. A hit that is ignored gives no
// vibration either.
void Car::DecreaseHpIfNotImmune(int hpDecrease) {
    if (hpDecrease <= 0 || isImmune) return;
    GameController* gc = GameController::Instance();
    if (gc && gc->cheatImmortal) return;
    m_currentHP -= float(hpDecrease);
    CheckHP();
    // The last hit is the end of the ride: it lands as a crash, not as one more knock.
    if (m_currentHP <= 0)
        if (CarSound* sound = Sound()) sound->PlayImpact(CarSound::Impact::Wall);
    if (m_currentHP > 0) {
        StartTask(ImmunityTask());
        // A survived hit leaves a fifth of the speed, for example 250 drops to 50, and UpdateCar
        // then builds it up again.
        m_currentSpeed *= 0.2f;
    }
    // The killing hit vibrates too.
    PlayHapticIfVibrationOn(gdManager.get(), engine::HapticPattern::Warning);
}

void Car::CheckHP() {
    if (m_currentHP > 0) return;
    // The same place that hitting a wall gives.
    m_place = 13;
    if (GameController* gc = GameController::Instance()) gc->OnPlayerFinished();
}

engine::Task Car::ImmunityTask() {
    isImmune = true;
    GameController* gc = GameController::Instance();
    // Without a controller the time is zero: the loop is skipped and the immunity ends at once.
    float timeLeft = gc ? gc->PlayerImmuneDuration : 0.f;
    const float invisibleTime = 0.15f, visibleTime = 0.15f;
    while (timeLeft > 0) {
        SetCarVisible(false);
        co_await engine::WaitForSeconds{invisibleTime};
        SetCarVisible(true);
        co_await engine::WaitForSeconds{visibleTime};
        // Time is taken off in whole blinks of 0.3 seconds, so the immunity is rounded up. A
        // duration of 1 gives four blinks, about 1.2 seconds.
        timeLeft -= invisibleTime + visibleTime;
    }
    SetCarVisible(true);
    isImmune = false;
}

void Car::SetCarVisible(bool visible) {
    for (auto& r : allRenderers)
        if (auto* renderer = r.get()) renderer->setEnabled(visible);
}

void Car::ApplyColor(engine::Color settingsBodyColor) {
    // The renderers are looked up afresh instead of through allRenderers, which stays empty until
    // Start has run. The colour can therefore be applied earlier.
    m_bodyColor = settingsBodyColor;
    // Only the car-paint parts take the player's colour; trims, glass and tyres keep theirs.
    for (engine::Renderer* r : gameObject()->GetComponentsInChildren<engine::Renderer>(true)) {
        const auto& shared = r->sharedMaterial();
        if (shared && shared->shader() && shared->shader()->name() == "CarPaint")
            r->material()->SetColor("_MaskedColor", settingsBodyColor);
    }
}

void Car::OnTriggerEnter(engine::Collider* other) {
    // The template carries both the player's driver and the bot's, and the unwanted one is
    // disabled; this check keeps it from reacting to contacts.
    if (!enabled() || !other) return;
    engine::GameObject* go = other->gameObject();
    GameController* gc = GameController::Instance();
    // The first matching tag wins, and the bot layer is tested last, so a tagged object on that
    // layer is handled by its tag.
    if (go->CompareTag("Obstacle") || go->CompareTag("Zombie")) {
        if (CarSound* sound = Sound())
            sound->PlayImpact(go->CompareTag("Zombie") ? CarSound::Impact::Zombie : CarSound::Impact::Obstacle);
        if (go->CompareTag("Zombie") && gc) {
            gc->AddRaceGemsFrom(GameController::RaceCoinsSource::Zombie);
            gc->RiseTrickDone(DrivingTricks::Zombie);
        }
        if (auto* hittable = go->GetComponent<HittableObstacle>()) {
            // The obstacle is told of the hit before the damage is applied, so it gets the speed
            // of the impact and not the reduced one.
            hittable->OnHitByPlayer(m_currentSpeed, transform()->position());
            DecreaseHpIfNotImmune(hittable->HPCost);
        } else {
            // Without a HittableObstacle there is no cost to read: the object disappears and the
            // car loses no health.
            engine::World::Get().Destroy(go);
        }
    } else if (go->CompareTag("Coin")) {
        if (gc) gc->AddRaceGemsFrom(GameController::RaceCoinsSource::Gem);
        if (CarSound* sound = Sound()) sound->PlayGem();
        if (auto* coin = go->GetComponent<Coin>()) coin->PlayCollectAnimation();
    } else if (go->CompareTag("Finish")) {
        // The only place that sets m_finished; a crash or running out of health ends the race
        // without it.
        m_finished = true;
        if (gc) gc->OnPlayerFinished();
    } else if (go->CompareTag("Wall")) {
        if (CarSound* sound = Sound()) sound->PlayImpact(CarSound::Impact::Wall);
        m_place = 13;
        if (gc) gc->OnPlayerFinished();
    } else if (go->CompareTag("DriftStatusChanger")) {
        // A counter and not a flag, because zones may overlap: after entering two and leaving one
        // it is 1, and the car still drifts.
        ++enteredDriftZones;
    } else if (go->CompareTag("Ball")) {
        ThrowBall(go);
    } else if (go->CompareTag("TrickDriveDetector")) {
        engine::Log::Info("TrickDriveDetector entered!");
        CheckCloseCallOrNearMiss(go);
    } else if (go->layer() == engine::Layers::Bot) {
        HitBot(go);
    }
}

void Car::OnTriggerExit(engine::Collider* other) {
    if (!enabled() || !other) return;
    if (other->gameObject()->CompareTag("DriftStatusChanger")) --enteredDriftZones;
}

void Car::OnCollisionEnter(const engine::Collision& collision) {
    if (!enabled() || !collision.gameObject) return;
    // Bots are recognised by layer here as in OnTriggerEnter, so a solid contact and a trigger
    // contact have the same result.
    if (collision.gameObject->layer() == engine::Layers::Bot) HitBot(collision.gameObject);
}

void Car::HitBot(engine::GameObject* botObject) {
    if (CarSound* sound = Sound()) sound->PlayImpact(CarSound::Impact::Bot);
    // The bot dies even when the player is immune; only the player's own damage depends on
    // immunity.
    if (auto* bot = botObject->GetComponent<CarBot>()) bot->SetDead();
    DecreaseHpIfNotImmune(1);
}

CarSound* Car::Sound() const { return gameObject()->GetComponent<CarSound>(); }

namespace {
bool Contains(const std::vector<engine::Ref<CarBot>>& done, const CarBot* bot) {
    // An entry whose bot was destroyed reads null and cannot match, because the caller passes a
    // bot that exists.
    for (const auto& r : done)
        if (r.get() == bot) return true;
    return false;
}
} // namespace

// Entering a bot's trick volume from behind is a close call, from ahead a near miss; each counts
// once per bot, and only if neither car has crashed by the time it is judged.
void Car::CheckCloseCallOrNearMiss(engine::GameObject* detector) {
    GameController* gc = GameController::Instance();
    if (!gc) return;
    CarBot* bot = nullptr;
    // The trigger reports only the detector object, so its owner is found by comparing it with
    // each bot's TrickDetectorGO.
    for (const auto& b : gc->carBotInstances)
        if (CarBot* candidate = b.get(); candidate && candidate->TrickDetectorGO.get() == detector) {
            bot = candidate;
            break;
        }
    // With equal parameters neither car is ahead, so no trick is counted and the bot is not
    // marked.
    if (!bot || currentT == bot->currentT) return;
    const bool behind = currentT < bot->currentT;
    auto& done = behind ? closeCallBotsDone : nearMissCallBotsDone;
    if (Contains(done, bot)) return;
    // Marked before the trick is judged, so a crash during the delay uses up this bot's chance and
    // a second entry cannot queue another callback.
    done.emplace_back(bot);
    const DrivingTricks trick = behind ? DrivingTricks::CloseCall : DrivingTricks::NearMiss;
    // The callback runs later, when either car may be gone. It holds Refs, which then read null,
    // in place of raw pointers.
    engine::Ref<CarBot> botRef(bot);
    engine::Ref<Car> self(this);
    TimeHelper::AddCallback(behind ? 0.25f : 0.1f, engine::Action([botRef, self, trick] {
                                CarBot* b = botRef.get();
                                Car* car = self.get();
                                GameController* controller = GameController::Instance();
                                if (b && !b->isDead && car && !car->isDead() && controller)
                                    controller->RiseTrickDone(trick);
                            }));
}

void Car::ThrowBall(engine::GameObject* ball) {
    // The whole hierarchy changes layer before its colliders become solid on the next line.
    SetLayerRecursively(ball, engine::Layers::PlayerNonCollide);
    for (auto* c : ball->GetComponents<engine::Collider>()) c->isTrigger = false;
    if (auto* body = ball->GetComponent<engine::Rigidbody>()) {
        body->isKinematic = false;
        body->useGravity = true;
        engine::Vector3 dir = RoadSpline() ? RoadSpline()->GetDirection(currentT) : transform()->forward();
        float r = engine::Random::Range(0.1f, 0.3f);
        // The road's own slope is replaced by a small random lift, then the direction is
        // normalised and turned by up to 10 degrees either way. The ball leaves at 1.3 times the
        // car's speed, about 90 m/s at 250, so it flies ahead of the car.
        engine::Vector3 v = engine::Vector3{dir.x, r, dir.z}.normalized();
        v = engine::Quaternion::Euler(0, engine::Random::Range(-10.f, 10.f), 0) * v;
        body->velocity = v * GetCurrentSpeedMpS() * 1.3f;
    }
    engine::World::Get().Destroy(ball, 6);
    if (GameController* gc = GameController::Instance()) gc->RiseTrickDone(DrivingTricks::Ball);
    if (CarSound* sound = Sound()) sound->PlayImpact(CarSound::Impact::Ball);
    PlayHapticIfVibrationOn(gdManager.get(), engine::HapticPattern::LightImpact);
}

CarDriveState Car::GetDriveState() const {
    CarDriveState s = DriveStateOnRoad(m_currentSpeed, currentT, splineDtCurrentFrame);
    // Added separately, since the three values passed to DriveStateOnRoad say nothing about the
    // input.
    s.isGettingInput = InputPanel::IsGettingInput;
    return s;
}

// Only the tuning values, wheels and collider are registered as fields. Running state such as
// currentT or targetDA is left out and begins at its defaults in the class.
void Car::Register() {
    engine::ComponentRegistry::Get()
        .Add<Car>("Car")
        .Field("maxDistanceFromSpline", &Car::maxDistanceFromSpline)
        .Field("distanceFromSplineChangeCoef", &Car::distanceFromSplineChangeCoef)
        .Field("acceleration", &Car::acceleration)
        .Field("driftAddAcceleration", &Car::driftAddAcceleration)
        .Field("brakesAcceleration", &Car::brakesAcceleration)
        .Field("brakesAntiDriftAddAcceleration", &Car::brakesAntiDriftAddAcceleration)
        .Field("MaxSpeed", &Car::MaxSpeed)
        .Field("fwdWheels", &Car::fwdWheels)
        .Field("rearWheels", &Car::rearWheels)
        .Field("mainCollider", &Car::mainCollider)
        .Field("maxHP", &Car::maxHP)
        .Field("DriftAddMaxSpeed", &Car::DriftAddMaxSpeed)
        .Field("AntiDriftMinusMaxSpeed", &Car::AntiDriftMinusMaxSpeed)
        .Field("maxDA", &Car::maxDA)
        .Field("wheelRotationSpeed", &Car::wheelRotationSpeed);
}

} // namespace drift
