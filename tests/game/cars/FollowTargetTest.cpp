/*
 * Checks where a FollowTarget puts its object and which way it turns it: behind a standing car,
 * toward a spline point ahead of a moving one, and with no target at all. The fixture pairs a car,
 * whose road state is a FakeDrive written by the tests, with a follower offset 2 up and 4 back.
 * Tests set pose and state, run frames, then read the follower's transform.
 */
#include <gtest/gtest.h>

#include "FxTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "game/cars/FollowTarget.h"
#include "game/race/BezierSpline.h"

using drift::FollowTarget;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using fxtest::FakeDrive;

namespace {

class FollowTargetTest : public fxtest::FxFixture {
protected:
    void SetUp() override {
        FxFixture::SetUp();
        car = GameObject::Create("Car");
        drive = car->AddComponent<FakeDrive>();
        follower = GameObject::Create("Follower")->AddComponent<FollowTarget>();
        follower->target = car;
        follower->deltaPos = {0, 2, -4};
    }
    // Degrees from +z toward +x, taken from the forward vector: a forward of (1, 0, 0) gives 90.
    float Yaw() const {
        Vector3 f = follower->transform()->forward();
        return std::atan2(f.x, f.z) * 57.2958f;
    }

    GameObject* car = nullptr;
    FakeDrive* drive = nullptr;
    FollowTarget* follower = nullptr;
};

TEST_F(FollowTargetTest, TrailsAtItsOffsetAndTurnsLikeTheTargetWhenTheCarStands) {
    car->transform()->SetPositionAndRotation({10, 0, 5}, Quaternion::Euler(0, 90, 0));
    // A single frame pins the kind of blend as well as its rate: a spherical blend would give 4.5
    // degrees, outside the tolerance.
    Frames(1);
    // A twentieth of the way (normalized quaternion blend) toward the car's heading per frame.
    EXPECT_NEAR(Yaw(), 4.11f, 0.02f);
    Frames(240);
    EXPECT_NEAR(Yaw(), 90, 0.5f);
    // The offset turns with the follower's own rotation. At a yaw of 90 it becomes (-4, 2, 0),
    // which puts the follower near (6, 2, 5).
    Vector3 expected = Vector3{10, 0, 5} + follower->transform()->rotation() * follower->deltaPos;
    EXPECT_NEAR((follower->transform()->position() - expected).magnitude(), 0, 1e-3f);
}

TEST_F(FollowTargetTest, LooksTowardTheDriftLineAheadWhileTheCarMoves) {
    auto* drift = GameObject::Create("Drift")->AddComponent<drift::BezierSpline>();
    drift->SetPointsAndModes({{0, 0, 0}, {30, 0, 0}, {60, 0, 0}, {90, 0, 0}},
                             {drift::BezierControlPointMode::Free, drift::BezierControlPointMode::Free});
    drive->state.roadSplineDrift = drift;
    drive->state.currentT = 0;
    // 0.01 per frame, half a second ahead: the point at t = 0.3, straight along +x from the car.
    drive->state.splineDtCurrentFrame = 0.01f;
    // With the nose at yaw 0, a result of 90 can come only from the spline.
    car->transform()->SetPositionAndRotation({}, Quaternion::identity()); // the nose points along +z
    follower->useLateUpdate = true;
    Frames(240);
    EXPECT_NEAR(Yaw(), 90, 0.5f);
}

TEST_F(FollowTargetTest, WithoutATargetItStaysPut) {
    follower->target = nullptr;
    follower->autoTarget = true; // no race running: nothing to take
    follower->transform()->setPosition({3, 3, 3});
    Frames(2);
    EXPECT_EQ(follower->transform()->position(), (Vector3{3, 3, 3}));
}

} // namespace
