/*
 * Drives the player's car through a started race and checks speed, steering, damage, vibration,
 * pickups and the ways a race can end. Most tests call the car's update and contact handlers
 * directly with made-up trigger volumes, so no real collision has to happen and the numbers stay
 * exact. Effects that take time, such as immunity, pickup flights and delayed destruction, are
 * then reached by running frames. The race must leave its waiting state through an input press
 * before driving is tested, and that first press also chooses a side.
 */
#include <gtest/gtest.h>

#include "DrivingFixture.h"
#include "engine/core/World.h"
#include "engine/core/Layers.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/HapticsDesktop.h"
#include "engine/render/Renderer.h"
#include "game/cars/Coin.h"
#include "game/cars/HittableObstacle.h"
#include "game/cars/Magnet.h"
#include "support/LogCapture.h"

using drift::Car;
using drift::GameController;
using drift::GameState;

namespace {

class CarTest : public drivingtest::DrivingFixture {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        // The raw pointer is taken before ownership moves to the haptics service, so tests can
        // read the play counts. It stays valid until TearDown replaces the service.
        auto installed = std::make_unique<engine::HapticsDesktop>();
        haptics = installed.get();
        engine::Haptics::SetCurrent(std::move(installed));
        gc = StartRace();
        car = gc->playerCar();
        ASSERT_NE(car, nullptr);
    }
    void TearDown() override {
        // The race is taken down while the haptics object still exists; clearing it first would
        // leave the fixture's teardown running without one.
        DrivingFixture::TearDown();
        engine::Haptics::SetCurrent(nullptr);
    }
    // Sends a press through the same event the game listens to: the first starts the race, later
    // ones swap sides.
    void Race() { drift::InputPanel::onGettingInputChange.Raise(true); }
    // Builds a tagged trigger to hand to a contact handler; its position does not matter unless a
    // test sets it. hpCost has no effect unless hittable is true, since only then is there an
    // obstacle component to hold it.
    engine::Collider* Volume(const std::string& tag, bool hittable = false, int hpCost = 1) {
        auto* go = engine::GameObject::Create(tag);
        go->setTag(tag);
        auto* box = go->AddComponent<engine::BoxCollider>();
        box->isTrigger = true;
        if (hittable) go->AddComponent<drift::HittableObstacle>()->HPCost = hpCost;
        return box;
    }
    // One disabled renderer is enough to count as hidden; empty entries are skipped.
    bool Visible() const {
        for (auto& r : car->allRenderers)
            if (r && !r->enabled()) return false;
        return true;
    }

    GameController* gc = nullptr;
    Car* car = nullptr;
    engine::HapticsDesktop* haptics = nullptr;
};

TEST_F(CarTest, SpeedRisesToTheTopSpeedAndBrakesBackDownToIt) {
    Race();
    car->acceleration = 50;
    car->MaxSpeed = 100;
    // Three seconds at 50 per second would add 150, so the speed has to be held at the limit of
    // 100.
    for (int i = 0; i < 30; ++i) car->UpdateCar(0.1f);
    EXPECT_FLOAT_EQ(car->currentSpeed(), 100.f);
    car->MaxSpeed = 90;
    car->brakesAcceleration = 5;
    // Braking takes 5 per second: 100 falls to 95 after one second. The next 1.5 s would take off
    // 7.5 and reach 87.5, but braking stops at the new limit of 90.
    car->UpdateCar(1.f);
    EXPECT_FLOAT_EQ(car->currentSpeed(), 95.f);
    car->UpdateCar(1.5f);
    EXPECT_FLOAT_EQ(car->currentSpeed(), 90.f);
    // A negative limit is floored at zero in the total, so the car cannot be told to drive
    // backwards.
    car->SetMaxSpeed(-20);
    EXPECT_FLOAT_EQ(car->MaxSpeedTotal(), 0.f);
    // Drift zones add acceleration while the car is inside at least one.
    car->OnTriggerEnter(Volume("DriftStatusChanger"));
    // Zones may overlap, so they are counted: two entries and one exit leave 1, and the bonus
    // still applies. A simple inside flag would be cleared by the first exit.
    car->OnTriggerEnter(Volume("DriftStatusChanger"));
    car->OnTriggerExit(Volume("DriftStatusChanger"));
    EXPECT_EQ(car->enteredDriftZones, 1);
    EXPECT_FLOAT_EQ(car->AccelerationTotal(), car->acceleration + car->driftAddAcceleration);
}

TEST_F(CarTest, TheStartingPressPicksTheSideUnderTheFingerAndLaterPressesSwap) {
    drift::InputPanel::XInput = 0; // exactly central: the right side
    Race();
    EXPECT_EQ(gc->currentState(), GameState::Racing);
    EXPECT_FLOAT_EQ(car->targetDistanceFromSpline, car->maxDistanceFromSpline);
    EXPECT_FLOAT_EQ(car->targetDA, -car->maxDA);
    drift::InputPanel::XInput = 0.8f; // wherever it lands, a later press swaps
    Race();
    EXPECT_FLOAT_EQ(car->targetDistanceFromSpline, -car->maxDistanceFromSpline);
    EXPECT_FLOAT_EQ(car->targetDA, car->maxDA);
    // Letting go changes nothing; only a press swaps the side.
    drift::InputPanel::onGettingInputChange.Raise(false);
    EXPECT_FLOAT_EQ(car->targetDistanceFromSpline, -car->maxDistanceFromSpline);

    // The offset moves at its constant rate and stops on the target.
    car->distanceFromSplineChangeCoef = 10;
    car->setCurrentSpeed(0);
    // At 10 per second, 0.1 s moves the offset from 0 to -1. Ten more steps would reach -11, so
    // the second check proves that it stops on the target. With the speed at 0 the car stays at
    // one point of the road.
    car->UpdateCarPositionAndRotation(0.1f);
    EXPECT_FLOAT_EQ(car->distanceFromSplineCurrent, -1.f);
    for (int i = 0; i < 10; ++i) car->UpdateCarPositionAndRotation(0.1f);
    EXPECT_FLOAT_EQ(car->distanceFromSplineCurrent, -car->maxDistanceFromSpline);
    // To the left of the road: the offset is along the road's right-hand side, negated.
    engine::Vector3 right = engine::Quaternion::Euler(0, 90, 0) * gc->RoadSplineCenter->GetDirection(car->currentT);
    engine::Vector3 expected = gc->RoadSplineCenter->GetPoint(car->currentT) - right * car->maxDistanceFromSpline;
    EXPECT_LT(engine::Vector3::Distance(car->transform()->position(), expected), 1e-3f);
}

TEST_F(CarTest, APressBeforeTheFirstPressOfTheLeftHalfPicksTheLeftSide) {
    drift::InputPanel::XInput = -0.3f;
    Race();
    EXPECT_FLOAT_EQ(car->targetDistanceFromSpline, -car->maxDistanceFromSpline);
    EXPECT_FLOAT_EQ(car->targetDA, car->maxDA);
}

TEST_F(CarTest, HitsCostHealthSlowDownAndGiveABlinkingImmunity) {
    Race();
    // Kept short so that the 0.7 s wait below runs just past its end.
    gc->PlayerImmuneDuration = 0.6f;
    car->setCurrentSpeed(100);
    float hp = car->currentHP();
    car->OnTriggerEnter(Volume("Obstacle", true, 0)); // free hit
    EXPECT_FLOAT_EQ(car->currentHP(), hp);
    EXPECT_FALSE(car->isImmune);
    car->OnTriggerEnter(Volume("Obstacle", true, 1));
    EXPECT_FLOAT_EQ(car->currentHP(), hp - 1);
    // A hit that costs health also cuts the speed, here from 100 to 20; the free hit above leaves
    // health and immunity untouched.
    EXPECT_FLOAT_EQ(car->currentSpeed(), 20.f);
    EXPECT_TRUE(car->isImmune);
    EXPECT_FALSE(Visible()); // the blink starts hidden
    car->OnTriggerEnter(Volume("Obstacle", true, 1)); // immune: nothing
    EXPECT_FLOAT_EQ(car->currentHP(), hp - 1);
    RunSeconds(0.7);
    EXPECT_FALSE(car->isImmune);
    EXPECT_TRUE(Visible());

    // The killing hit ends the race at place 13, keeps the speed and starts no immunity.
    car->setCurrentHP(1);
    car->setCurrentSpeed(80);
    car->OnTriggerEnter(Volume("Obstacle", true, 2));
    EXPECT_TRUE(car->isDead());
    EXPECT_EQ(car->Place(), 13);
    EXPECT_EQ(gc->currentState(), GameState::RaceFinished);
    EXPECT_FLOAT_EQ(car->currentSpeed(), 80.f);
    EXPECT_FALSE(car->isImmune);
}

TEST_F(CarTest, NoImmunityTimeEndsTheBlinkAtOnceAndCheatImmortalTakesNoDamage) {
    Race();
    gc->PlayerImmuneDuration = 0;
    // With no duration the blink must not leave the renderers hidden, as no later moment would
    // show them again.
    car->DecreaseHpIfNotImmune(1);
    EXPECT_FALSE(car->isImmune);
    EXPECT_TRUE(Visible());
    gc->cheatImmortal = true;
    float hp = car->currentHP();
    car->DecreaseHpIfNotImmune(5);
    EXPECT_FLOAT_EQ(car->currentHP(), hp);
}

TEST_F(CarTest, AHitVibratesOnceWithTheWarningPatternAndNotAtAllWithVibrationOff) {
    using engine::HapticPattern;
    Race();
    gc->PlayerImmuneDuration = 0; // every hit lands
    float hp = car->currentHP();
    car->OnTriggerEnter(Volume("Obstacle", true, 0)); // free hit: no vibration
    EXPECT_EQ(haptics->totalPlayCount(), 0);
    car->OnTriggerEnter(Volume("Obstacle", true, 1));
    EXPECT_EQ(haptics->playCount(HapticPattern::Warning), 1);
    EXPECT_EQ(haptics->totalPlayCount(), 1);

    progress()->userSettings.VibrateOn = false;
    car->OnTriggerEnter(Volume("Obstacle", true, 1));
    car->OnTriggerEnter(Volume("Ball"));
    // Two obstacle hits have cost 1 each, one before and one after vibration was switched off. The
    // ball costs no health.
    EXPECT_FLOAT_EQ(car->currentHP(), hp - 2); // the hit itself still counts
    EXPECT_EQ(haptics->totalPlayCount(), 1);

    // A thrown ball is a light tap, not a warning.
    progress()->userSettings.VibrateOn = true;
    car->OnTriggerEnter(Volume("Ball"));
    EXPECT_EQ(haptics->playCount(HapticPattern::LightImpact), 1);
    EXPECT_EQ(haptics->playCount(HapticPattern::Warning), 1);

    // The killing hit vibrates as well.
    car->setCurrentHP(1);
    car->OnTriggerEnter(Volume("Obstacle", true, 1));
    EXPECT_TRUE(car->isDead());
    EXPECT_EQ(haptics->playCount(HapticPattern::Warning), 2);
}

TEST_F(CarTest, ContactsCountPickupsAndZombiesAndEndTheRaceOnWallsAndTheFinish) {
    Race();
    LogCapture log;
    auto* zombie = Volume("Zombie"); // no HittableObstacle: removed, no damage
    // A handle rather than a pointer, because it turns empty once the object is destroyed and can
    // still be tested after that.
    engine::Ref<engine::GameObject> zombieRef = zombie->gameObject();
    float hp = car->currentHP();
    car->OnTriggerEnter(zombie);
    Frames(1);
    EXPECT_FALSE(zombieRef);
    EXPECT_FLOAT_EQ(car->currentHP(), hp);
    EXPECT_EQ(gc->collectedZombiesCount, 1);
    EXPECT_EQ(gc->tricksDone[drift::DrivingTricks::Zombie], 1);

    auto* gem = Volume("Coin");
    gem->gameObject()->AddComponent<drift::Coin>();
    // Placed 30 away to show that the flight takes half a second whatever the distance; 0.55 s is
    // just past its end.
    gem->transform()->setPosition(car->transform()->position() + engine::Vector3{0, 0, 30});
    engine::Ref<engine::GameObject> gemRef = gem->gameObject();
    car->OnTriggerEnter(gem);
    EXPECT_EQ(gc->collectedGemsCount, 1);
    RunSeconds(0.55);
    EXPECT_FALSE(gemRef) << "the pickup is gone after its half-second flight";

    car->OnTriggerEnter(Volume("TrickDriveDetector"));
    EXPECT_TRUE(log.Contains("TrickDriveDetector entered!"));

    car->OnTriggerEnter(Volume("Finish"));
    EXPECT_TRUE(car->Finished());
    EXPECT_EQ(gc->currentState(), GameState::RaceFinished);
}

TEST_F(CarTest, AWallSetsPlaceThirteenWithoutTouchingHealth) {
    Race();
    float hp = car->currentHP();
    car->OnTriggerEnter(Volume("Wall"));
    EXPECT_EQ(car->Place(), 13);
    EXPECT_FLOAT_EQ(car->currentHP(), hp);
    EXPECT_EQ(gc->currentState(), GameState::RaceFinished);
}

TEST_F(CarTest, ReachingTheEndOfTheRoadGivesPlaceOneWithoutTheFinishLine) {
    Race();
    LogCapture log;
    // At 200 km/h, about 55.6 m/s, half a second covers some 28 m, far more than the last 0.0001
    // of the road.
    car->currentT = 0.9999f;
    car->setCurrentSpeed(200);
    car->UpdateCar(0.5f);
    EXPECT_GE(car->currentT, 1.f);
    EXPECT_EQ(car->Place(), 1);
    // Only touching the finish volume sets this flag; running out of road ends the race by another
    // route.
    EXPECT_FALSE(car->Finished());
    EXPECT_EQ(gc->currentState(), GameState::RaceFinished);
    EXPECT_TRUE(log.Contains("Finished!!!"));
}

TEST_F(CarTest, TheRideLengthCountsFromTheStartPositionNotTheOrigin) {
    Race();
    car->setCurrentSpeed(72); // 20 m/s
    // The limit equals the speed, so it stays constant: ten steps of 0.1 s at 20 m/s give 20 m.
    // Measuring from the world origin would add the distance to the start on the first step.
    car->MaxSpeed = 72;
    car->distanceFromSplineChangeCoef = 0; // along the centre line only
    for (int i = 0; i < 10; ++i) car->UpdateCar(0.1f);
    EXPECT_NEAR(car->totalRideLength, 20.f, 1.5f);
}

TEST_F(CarTest, ABallIsThrownAheadAndGoneSixSecondsLater) {
    gc->currentTrackGenerationData().trackNum = 2; // no slow-motion hint near the bots
    Race();
    car->setCurrentSpeed(90); // 25 m/s
    auto* ballBox = Volume("Ball");
    auto* ball = ballBox->gameObject();
    auto* body = ball->AddComponent<engine::Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    // An inactive child shows that the layer change reaches the whole hierarchy, not just its
    // active parts.
    auto* child = engine::GameObject::Create("Stripe", ball->transform());
    child->SetActive(false);
    engine::Ref<engine::GameObject> ref = ball;
    car->OnTriggerEnter(ballBox);
    EXPECT_EQ(ball->layer(), engine::Layers::PlayerNonCollide);
    EXPECT_EQ(child->layer(), engine::Layers::PlayerNonCollide);
    EXPECT_FALSE(ballBox->isTrigger);
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(body->useGravity);
    // 90 km/h is 25 m/s, and the ball leaves 1.3 times as fast, at 32.5 m/s.
    EXPECT_NEAR(body->velocity.magnitude(), 25.f * 1.3f, 0.05f);
    EXPECT_GT(body->velocity.y, 0.f);
    engine::Vector3 dir = gc->RoadSplineCenter->GetDirection(car->currentT);
    // The road direction is flattened but the throw is not, so a dot product above 0.9 keeps the
    // whole throw, its rise included, within about 26 degrees of straight ahead.
    EXPECT_GT(engine::Vector3::Dot(body->velocity.normalized(), engine::Vector3{dir.x, 0, dir.z}.normalized()), 0.9f);
    EXPECT_EQ(gc->tricksDone[drift::DrivingTricks::Ball], 1);
    // The two waits bracket the six-second lifetime: still there at 5.9 s, gone by 6.1 s.
    RunSeconds(5.9);
    EXPECT_TRUE(ref);
    RunSeconds(0.2);
    EXPECT_FALSE(ref);
}

TEST_F(CarTest, TheMagnetRidesWithTheCarAndCountsTheGemsItCatchesAsCoins) {
    auto* magnet = engine::GameObject::Create("Magnet")->AddComponent<drift::Magnet>();
    // The magnet starts away from the car's position and needs a frame to move onto it.
    Frames(1);
    EXPECT_LT(engine::Vector3::Distance(magnet->transform()->position(), car->transform()->position()), 1e-4f);
    auto* gem = Volume("Coin");
    gem->gameObject()->AddComponent<drift::Coin>();
    engine::Ref<engine::GameObject> gemRef = gem->gameObject();
    magnet->OnTriggerEnter(gem);
    // A volume that is not a gem must leave the count at 1.
    magnet->OnTriggerEnter(Volume("Obstacle"));
    EXPECT_EQ(gc->collectedCoinsCount, 1);
    EXPECT_EQ(gc->collectedGemsCount, 0);
    RunSeconds(0.55);
    EXPECT_FALSE(gemRef);
}

TEST_F(CarTest, ADisabledCarIgnoresContacts) {
    Race();
    // The handler is called directly, so it has to check the enabled state itself; otherwise the
    // wall would end the race.
    car->setEnabled(false);
    car->OnTriggerEnter(Volume("Wall"));
    EXPECT_EQ(gc->currentState(), GameState::Racing);
}

} // namespace
