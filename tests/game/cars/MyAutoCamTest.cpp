/*
 * Checks the chase camera on the rig template the game ships: its hierarchy, how view and distance
 * follow speed, how it turns with road, velocity and spin, and how it finds and follows its
 * target. The car carries a rigid body and a FakeDrive, so tests set speed, road and motion by
 * hand and then run frames. The rig skips frames in which the target stands still while its body
 * has velocity, so many tests move the car before each frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FxTestSupport.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/cars/MyAutoCam.h"
#include "game/race/BezierSpline.h"
#include "game/services/ResHelper.h"

using drift::MyAutoCam;
using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using fxtest::FakeDrive;

namespace {

class MyAutoCamTest : public fxtest::FxFixture {
protected:
    void SetUp() override {
        FxFixture::SetUp();
        car = GameObject::Create("Car");
        // The rig finds its target by this tag.
        car->setTag("Player");
        body = car->AddComponent<engine::Rigidbody>();
        // Kinematic and without gravity, the car stays where a test puts it.
        body->isKinematic = true;
        body->useGravity = false;
        drive = car->AddComponent<FakeDrive>();
        auto rigTemplate = drift::ResHelper::Load<engine::Template>("ResAB/Camera/CameraRig");
        ASSERT_TRUE(rigTemplate);
        rig = rigTemplate->Instantiate()->GetComponent<MyAutoCam>();
        ASSERT_NE(rig, nullptr);
    }
    // The camera sits behind its pivot on local -z, so the sign is turned to give a positive
    // distance.
    float CamDistance() const { return -rig->cameraTransform->localPosition().z; }
    float Fov() const { return rig->m_camera->fieldOfView; }

    GameObject* car = nullptr;
    engine::Rigidbody* body = nullptr;
    FakeDrive* drive = nullptr;
    MyAutoCam* rig = nullptr;
};

TEST_F(MyAutoCamTest, TemplateBuildsTheThreeLevelRig) {
    ASSERT_NE(rig->m_Cam, nullptr);
    EXPECT_EQ(rig->m_Pivot, rig->m_Cam->parent());
    EXPECT_EQ(rig->m_Pivot->parent(), rig->transform());
    ASSERT_NE(rig->m_camera, nullptr);
    EXPECT_EQ(rig->cameraTransform, rig->m_Cam);
    ASSERT_TRUE(rig->tapPositionHolder);
    EXPECT_TRUE(rig->tapPositionHolder->transform()->IsChildOf(rig->m_Cam));
    EXPECT_FLOAT_EQ(rig->m_TargetForwardToVelocityPart, 0.5f);
    EXPECT_EQ(rig->m_UpdateType, MyAutoCam::UpdateType::LateUpdate);
}

TEST_F(MyAutoCamTest, FieldOfViewAndDistanceFollowTheSpeedRange) {
    rig->camRangeDistanceChangeSpeedCoef = 60; // one 1/60 s frame reaches the goal
    // Speeds from 100 to 250 map to a view of 65 to 75 degrees and a distance of 15 to 25. The
    // midpoint 175 gives 70 and 20, and speeds outside the range stay at its ends.
    struct Case {
        float speed, fov, distance;
    } cases[] = {{0, 65, 15}, {100, 65, 15}, {175, 70, 20}, {250, 75, 25}, {400, 75, 25}};
    Vector3 local = rig->cameraTransform->localPosition();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        drive->state.currentSpeed = c.speed;
        car->transform()->Translate({0, 0, 1}); // keep moving, so no frame is skipped
        Frames(1);
        EXPECT_NEAR(Fov(), c.fov, 1e-3f);
        EXPECT_NEAR(CamDistance(), c.distance, 1e-3f);
        // Only the depth may change; the template's sideways and upward offsets must survive.
        EXPECT_FLOAT_EQ(rig->cameraTransform->localPosition().x, local.x);
        EXPECT_FLOAT_EQ(rig->cameraTransform->localPosition().y, local.y);
    }
}

TEST_F(MyAutoCamTest, ZeroChangeRateKeepsTheTemplateDistanceWhileTheViewWidens) {
    // The rate scales the distance change alone, so the view still widens to its full 75 degrees.
    rig->camRangeDistanceChangeSpeedCoef = 0;
    float start = CamDistance();
    drive->state.currentSpeed = 250;
    for (int i = 0; i < 30; ++i) {
        car->transform()->Translate({0, 0, 1});
        Frames(1);
    }
    EXPECT_FLOAT_EQ(CamDistance(), start);
    EXPECT_NEAR(Fov(), 75, 1e-3f);
}

TEST_F(MyAutoCamTest, DistanceEasesTowardItsGoal) {
    rig->camRangeDistanceChangeSpeedCoef = 6; // a tenth of the way each frame
    // A known start makes the step exact: the goal at speed 250 is 25, and a tenth of the gap of
    // 10 takes 15 to 16.
    rig->cameraTransform->setLocalPosition({0, 0, -15});
    drive->state.currentSpeed = 250;
    car->transform()->Translate({0, 0, 1});
    Frames(1);
    EXPECT_NEAR(CamDistance(), 16, 1e-3f);
}

TEST_F(MyAutoCamTest, TurnsTowardTheRoadNotTheDriftingNose) {
    auto* road = GameObject::Create("Road")->AddComponent<drift::BezierSpline>();
    road->SetPointsAndModes({{0, 0, 0}, {0, 0, 100}, {0, 0, 200}, {0, 0, 300}},
                            {drift::BezierControlPointMode::Free, drift::BezierControlPointMode::Free});
    drive->state.roadSplineCenter = road;
    car->transform()->setEulerAngles({0, 50, 0}); // the drift angle
    // The rig starts off to the other side, so neither its own start nor the car's nose matches
    // the road's yaw of 0.
    rig->transform()->setEulerAngles({0, -30, 0});
    // At 60 frames per second this closes 0.05 of the gap per frame. With the car moving 0.15 a
    // frame, the gap settles at 0.15 x 0.95 / 0.05 = 2.85.
    rig->m_MoveSpeed = 3;
    for (int i = 0; i < 600; ++i) {
        // The control points are evenly spaced on a line of 300 units, so a step of 0.0005 moves
        // the car 0.15 units. The last t is just under 0.4, well inside the spline.
        drive->state.currentT = 0.1f + 0.0005f * float(i);
        car->transform()->setPosition(road->GetPoint(drive->state.currentT));
        Frames(1);
    }
    Vector3 f = rig->transform()->forward();
    EXPECT_NEAR(std::atan2(f.x, f.z) * 57.2958f, 0, 1.0f);
    // At 9 units per second a chase rate of 3 trails the car by about 3 units.
    EXPECT_NEAR((rig->transform()->position() - car->transform()->position()).magnitude(), 2.85f, 0.3f);
}

TEST_F(MyAutoCamTest, VelocityModeBlendsTheRoadWithTheCarsMotion) {
    auto* road = GameObject::Create("Road")->AddComponent<drift::BezierSpline>();
    road->SetPointsAndModes({{0, 0, 0}, {0, 0, 100}, {0, 0, 200}, {0, 0, 300}},
                            {drift::BezierControlPointMode::Free, drift::BezierControlPointMode::Free});
    drive->state.roadSplineCenter = road;
    rig->m_FollowVelocity = true;
    car->transform()->setEulerAngles({0, 50, 0});
    // The nose is at yaw 50, so a motion along +x has a positive forward part, about 7.7 of the
    // 10.
    body->velocity = {10, 0, 0}; // forward in the car's frame
    // Road 1.5 along +z, half-way toward the unit velocity: (0.5, 0, 0.75).
    float expectedYaw = std::atan2(0.5f, 0.75f) * 57.2958f;
    for (bool back : {false, true}) {
        SCOPED_TRACE(back);
        // The backward view adds half a turn to the same blend: about 33.7 degrees becomes 213.7.
        rig->lookToBackCamera = back;
        for (int i = 0; i < 600; ++i) {
            car->transform()->Translate({0, 0, 0.2f}, true);
            Frames(1);
        }
        Vector3 f = rig->transform()->forward();
        float yaw = std::atan2(f.x, f.z) * 57.2958f;
        // DeltaAngle wraps the difference, so a measured -146.3 counts as equal to 213.7.
        EXPECT_NEAR(engine::Mathf::DeltaAngle(yaw, back ? expectedYaw + 180 : expectedYaw), 0, 1.0f);
    }
    // The car's heading stayed constant, so nothing held the turning back.
    EXPECT_NEAR(rig->m_CurrentTurnAmount, 1, 1e-3f);
}

TEST_F(MyAutoCamTest, FastSpinSuppressesTurningUntilItSlowsDown) {
    // Without a road the target's own forward stands in for the road direction.
    rig->m_SpinTurnLimit = 90; // the component's default (the race rig allows faster bends)
    // Starts from full turning, so the fall below is caused by the spin.
    rig->m_CurrentTurnAmount = 1;
    // Turns the car at a steady rate while moving it forward, since a car that stood still could
    // have its frames skipped.
    auto spinFor = [&](float degreesPerSecond, int frames) {
        for (int i = 0; i < frames; ++i) {
            car->transform()->Rotate({0, degreesPerSecond / 60.f, 0});
            car->transform()->Translate({0, 0, 0.5f});
            Frames(1);
        }
    };
    spinFor(120, 60);
    EXPECT_LT(rig->m_CurrentTurnAmount, 0.01f);
    // The car turns another 20 degrees in the next ten frames, while the rig must stay within half
    // a degree of this rotation.
    Quaternion held = rig->transform()->rotation();
    spinFor(120, 10);
    EXPECT_LT(Quaternion::Angle(held, rig->transform()->rotation()), 0.5f);

    // The recovery threshold is three quarters of the limit of 90.
    spinFor(30, 120); // below 67.5 degrees per second: turning comes back (over about a second)
    EXPECT_GT(rig->m_CurrentTurnAmount, 0.5f);
}

TEST_F(MyAutoCamTest, TargetThatStopsWhileItsBodyMovesIsWaitedFor) {
    car->transform()->setPosition({10, 0, 0});
    // One frame closes only part of the gap, which leaves a distance for the last check to see the
    // rig move again.
    Frames(1);
    Vector3 before = rig->transform()->position();
    body->velocity = {0, 0, 5};
    Frames(1); // the target did not move: the rig stays put
    EXPECT_EQ(rig->transform()->position(), before);
    body->velocity = {};
    Frames(1); // a body at rest is still followed
    EXPECT_NE(rig->transform()->position(), before);
}

TEST_F(MyAutoCamTest, FindsThePlayerAgainWhenTheTargetGoesAway) {
    Frames(1);
    EXPECT_EQ(rig->m_Target.get(), car);
    EXPECT_EQ(rig->targetRigidbody.get(), body);

    // An inactive target counts as gone, so the rig searches by tag again and takes the new car.
    car->SetActive(false);
    GameObject* next = GameObject::Create("NextCar");
    next->setTag("Player");
    Frames(1);
    EXPECT_EQ(rig->m_Target.get(), next);
    // The new car has no rigid body, and the reference to the old one must not linger.
    EXPECT_EQ(rig->targetRigidbody.get(), nullptr);

    // Without its rigid body nothing moves.
    Vector3 before = rig->transform()->position();
    next->transform()->setPosition({50, 0, 0});
    Frames(1);
    EXPECT_EQ(rig->transform()->position(), before);
}

TEST_F(MyAutoCamTest, UpdateTypeChoosesWhenTheRigFollows) {
    car->transform()->setPosition({30, 0, 0});
    rig->m_UpdateType = MyAutoCam::UpdateType::ManualUpdate;
    Frames(3);
    // The car is 30 units away, yet ordinary frames leave the rig at the origin until ManualUpdate
    // is called.
    EXPECT_EQ(rig->transform()->position(), Vector3{});
    rig->ManualUpdate();
    EXPECT_GT(rig->transform()->position().x, 0);

    rig->m_UpdateType = MyAutoCam::UpdateType::FixedUpdate;
    float x = rig->transform()->position().x;
    // Several frames give a fixed step the chance to run, as those steps need not line up with
    // rendered frames.
    Frames(3);
    EXPECT_GT(rig->transform()->position().x, x);
}

} // namespace
