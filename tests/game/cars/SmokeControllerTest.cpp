/*
 * Drives a SmokeController on a bare car whose speed, input and race flags come from a FakeDrive.
 * Tests write to that fake state, move the car with Drive and then read the results from two
 * places: one particle system shared by the wheels, and one SkidMarks per wheel with its
 * lastIndex. MakeCar has to come first, since it runs the frame that creates those effect
 * instances and then empties them, so that counts begin at zero.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FxTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkidMarks.h"
#include "game/cars/SmokeController.h"

using drift::SmokeController;
using engine::GameObject;
using engine::Vector3;
using fxtest::FakeDrive;

namespace {

class SmokeControllerTest : public fxtest::FxFixture {
protected:
    // A car with one or two wheel points, smoke and skids on, inside a race.
    void MakeCar(int wheels = 1) {
        car = GameObject::Create("Car");
        drive = car->AddComponent<FakeDrive>();
        drive->state.raceControllerExists = true;
        smoke = car->AddComponent<SmokeController>();
        for (int i = 0; i < wheels; ++i) {
            GameObject* p = GameObject::Create("Wheel", car->transform());
            // The first wheel sits at x = -1 and a second at x = 1, both 1.3 behind the car's
            // origin.
            p->transform()->setLocalPosition({i == 0 ? -1.f : 1.f, 0, -1.3f});
            // Wheel points are added before the first frame, because Start builds skidmarksByWheel
            // from them.
            smoke->smokePoints.push_back(p);
        }
        smoke->smokeIsEnabled = true;
        smoke->skidsIsEnabled = true;
        Frames(1); // Start: the effect instances exist from here on
        // With no gravity or drag, a particle's position and velocity stay as emitted and can be
        // compared exactly.
        particles()->gravityModifier = 0;
        particles()->drag = 0;
        particles()->Clear();
        // Clearing the marks is paired with resetting lastIndex to -1, so the next mark starts a
        // trail instead of pointing back to one that has been removed.
        for (auto& [point, marks] : smoke->skidmarksByWheel) marks->Clear(), marks->lastIndex = -1;
    }
    engine::ParticleSystem* particles() const { return smoke->smoke.get(); }
    engine::SkidMarks* marks(int wheel = 0) const {
        // The marks are looked up by wheel object, not by index; at() throws if Start made no
        // entry for that wheel.
        return smoke->skidmarksByWheel.at(smoke->smokePoints[size_t(wheel)].get()).get();
    }
    // Moves the car forward by `dz` and runs one frame.
    void Drive(float speed, float dz = 0.5f) {
        drive->state.currentSpeed = speed;
        // The move precedes the frame, so the controller sees the new position together with the
        // new speed. With dz = 0 the car stays where it is.
        car->transform()->setPosition(car->transform()->position() + Vector3{0, 0, dz});
        Frames(1);
    }

    GameObject* car = nullptr;
    FakeDrive* drive = nullptr;
    SmokeController* smoke = nullptr;
};

TEST_F(SmokeControllerTest, StartParksOneSkidRendererPerWheelAndOneStoppedSmokeBelowTheWorld) {
    MakeCar(2);
    ASSERT_NE(particles(), nullptr);
    EXPECT_FALSE(particles()->isPlaying());
    EXPECT_EQ(particles()->transform()->position(), (Vector3{0, -100, 0}));
    ASSERT_EQ(smoke->skidmarksByWheel.size(), 2u);
    EXPECT_NE(marks(0), marks(1));
    EXPECT_EQ(marks(1)->transform()->position(), (Vector3{0, -100, 0}));
}

// Skids need more than 40 and smoke more than 60: exactly 40 gives neither, 40.5 gives skids
// alone, exactly 60 still gives no smoke, and 60.5 gives both.
TEST_F(SmokeControllerTest, SpeedThresholdsAreStrict) {
    struct Case {
        float speed;
        bool smoke, skids;
    } cases[] = {{30, false, false}, {40, false, false}, {40.5f, false, true}, {50, false, true},
                 {60, false, true},  {60.5f, true, true}, {200, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        // Each speed gets an empty world and a new car, so particles or marks of one case can't be
        // counted in the next.
        engine::World::Get().Clear();
        MakeCar();
        Drive(c.speed);
        EXPECT_EQ(particles()->particleCount() > 0, c.smoke);
        EXPECT_EQ(marks()->markCount() > 0, c.skids);
    }
}

TEST_F(SmokeControllerTest, SwitchesAndRaceGateEachEffect) {
    MakeCar();
    smoke->smokeIsEnabled = false;
    // A speed of 150 is above both thresholds, so from here on only the switches and the race flag
    // decide what appears.
    Drive(150);
    EXPECT_EQ(particles()->particleCount(), 0);
    EXPECT_GT(marks()->markCount(), 0);

    smoke->smokeIsEnabled = true;
    smoke->skidsIsEnabled = false;
    // The marks left by the first drive have to go, or the later check for zero marks would count
    // them.
    marks()->Clear();
    Drive(150);
    EXPECT_GT(particles()->particleCount(), 0);
    EXPECT_EQ(marks()->markCount(), 0);

    // No race controller: no skid marks even when switched on.
    smoke->skidsIsEnabled = true;
    drive->state.raceControllerExists = false;
    Drive(150);
    EXPECT_EQ(marks()->markCount(), 0);
}

TEST_F(SmokeControllerTest, FillsTheGapBackTowardTheLastPuff) {
    MakeCar();
    Drive(100, 0); // first emitting frame: one puff, no gap to fill
    ASSERT_EQ(particles()->particleCount(), 1);
    // The wheel's position is saved before the next move; it is where the last puff was made and
    // the point the gap is filled toward.
    Vector3 last = smoke->smokePoints[0]->transform()->position();
    particles()->Clear();

    Drive(100, 1.0f); // 1.0 travelled with spacing 0.3: here and 0.3, 0.6, 0.9 back
    Vector3 now = smoke->smokePoints[0]->transform()->position();
    ASSERT_EQ(particles()->particleCount(), 4);
    const auto& ps = particles()->particles();
    for (int i = 0; i < 4; ++i) {
        // The direction runs from the wheel's present place back to the last puff. Index 0 is the
        // wheel itself and index 3 lies 0.9 back; a fifth puff at 1.2 would overshoot the 1.0
        // travelled, hence four.
        Vector3 expected = now + (last - now).normalized() * (0.3f * float(i));
        EXPECT_NEAR((ps[size_t(i)].position - expected).magnitude(), 0, 1e-4f) << i;
    }
}

TEST_F(SmokeControllerTest, NoGapFillingAfterAFrameWithoutSmoke) {
    MakeCar();
    Drive(100, 0);
    // The slow frame breaks the chain. If the old puff position were still used, the next drive
    // would fill the distance behind it and leave more than one particle.
    Drive(50, 1.0f); // too slow: no smoke this frame
    particles()->Clear();
    Drive(100, 1.0f);
    EXPECT_EQ(particles()->particleCount(), 1);
}

TEST_F(SmokeControllerTest, IdleLifetimeAndForwardVelocity) {
    MakeCar();
    smoke->useSmokeVelocity = true;
    smoke->smokeVelocityCoef = 0.01f;
    car->transform()->setEulerAngles({0, 90, 0}); // facing +x
    drive->state.isGettingInput = false;
    Drive(100, 0);
    ASSERT_EQ(particles()->particleCount(), 1);
    const auto& idle = particles()->particles()[0];
    // Without input the lifetime falls between 0.3 and 0.35; with input, checked below, it is the
    // system's own startLifetime.
    EXPECT_GE(idle.lifetime, 0.3f);
    EXPECT_LE(idle.lifetime, 0.35f);
    // Speed 100 times the coefficient 0.01 gives a velocity of 1 along the car's forward axis,
    // which the 90 degree turn points at +x.
    EXPECT_NEAR((idle.velocity - Vector3{1, 0, 0}).magnitude(), 0, 1e-4f);

    // The idle particle is a reference into the system's list, so it is read in full before this
    // call empties the list.
    particles()->Clear();
    drive->state.isGettingInput = true;
    Drive(100, 0);
    ASSERT_EQ(particles()->particleCount(), 1);
    EXPECT_FLOAT_EQ(particles()->particles()[0].lifetime, particles()->startLifetime);
}

TEST_F(SmokeControllerTest, SkidTrailChainsIndicesAndBreaksBelowFortyKmh) {
    MakeCar();
    smoke->skidWidth = 0.5f;
    Drive(100);
    int first = marks()->lastIndex;
    ASSERT_GE(first, 0);
    EXPECT_EQ(marks()->mark(first).previous, -1);
    EXPECT_FLOAT_EQ(marks()->markWidth, 0.5f);
    Drive(100);
    int second = marks()->lastIndex;
    EXPECT_NE(second, first);
    // Each mark stores the index of the one before it, which is how separate marks join into one
    // strip.
    EXPECT_EQ(marks()->mark(second).previous, first);

    Drive(30);
    EXPECT_EQ(marks()->lastIndex, -1);
    Drive(100);
    EXPECT_EQ(marks()->mark(marks()->lastIndex).previous, -1); // a new trail
    // Two marks from the first trail and one from the second: the slow frame ended the trail
    // without adding a mark or removing the old ones.
    EXPECT_EQ(marks()->markCount(), 3);
}

TEST_F(SmokeControllerTest, SpeedComesFromTheFirstEnabledDrivingComponent) {
    MakeCar();
    auto* bot = car->AddComponent<FakeDrive>();
    drive->state.currentSpeed = 150;
    bot->state.currentSpeed = 70;
    // Both components are enabled here, and the one added first wins although the other has a
    // speed too.
    EXPECT_FLOAT_EQ(smoke->GetCurrentSpeed(), 150);
    drive->setEnabled(false);
    EXPECT_FLOAT_EQ(smoke->GetCurrentSpeed(), 70);
    bot->setEnabled(false);
    // With no enabled driving component left the speed is 0, which is below both effect
    // thresholds.
    EXPECT_FLOAT_EQ(smoke->GetCurrentSpeed(), 0);
}

} // namespace
