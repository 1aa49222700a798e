// Dynamic and kinematic bodies: falling and resting, solid contacts, the layer matrix, switching a
// body from kinematic to dynamic, interpolation and the hinge joint.
#include "PhysicsFixture.h"
#include "engine/core/Time.h"
#include "engine/physics/HingeJoint.h"

#include <algorithm>
#include <cmath>
#include <gmock/gmock.h>

namespace physicstest {
namespace {

using engine::Vector3;

class BodyTest : public PhysicsTest {
protected:
    // A 20 × 1 × 20 slab whose top is at y = 0.
    engine::GameObject* Ground(int layer = engine::Layers::Default) {
        auto* g = Make("ground", {0, -0.5f, 0});
        g->setLayer(layer);
        Box(g, Vector3{20, 1, 20});
        return g;
    }
    engine::Rigidbody* Ball(Vector3 pos, int layer = engine::Layers::Default, float bounciness = 0) {
        auto* b = Make("ball", pos);
        b->setLayer(layer);
        auto* s = b->AddComponent<engine::SphereCollider>();
        s->radius = 0.5f;
        s->bounciness = bounciness;
        return Body(b, false);
    }
};

TEST_F(BodyTest, BallFallsHitsTheGroundOnceAndComesToRest) {
    auto* ground = Ground();
    auto* groundLog = Log(ground, "ground");
    engine::Rigidbody* ball = Ball({0, 3, 0});
    auto* ballLog = Log(ball->gameObject(), "ball");

    Steps(150); // 3 s

    Vector3 p = ball->transform()->position();
    EXPECT_NEAR(p.y, 0.5f, 0.02f);
    EXPECT_NEAR(p.x, 0, 1e-3f);
    EXPECT_LT(ball->velocity.magnitude(), 0.05f);
    EXPECT_TRUE(ball->IsSleeping());

    ASSERT_EQ(ballLog->collisions.size(), 1u);
    const engine::Collision& hit = ballLog->collisions[0];
    EXPECT_EQ(hit.gameObject, ground);
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_GT(hit.normal.y, 0.99f);     // from the ground toward the ball
    EXPECT_NEAR(hit.point.y, 0, 0.08f); // first seen a step deep: up to 7 m/s × 0.02 s, halved
    // It fell 2.5 m: about 7 m/s, the ground's velocity minus the ball's.
    EXPECT_NEAR(hit.relativeVelocity.y, std::sqrt(2 * 9.81f * 2.5f), 0.5f);

    ASSERT_EQ(groundLog->collisions.size(), 1u);
    EXPECT_EQ(groundLog->collisions[0].gameObject, ball->gameObject());
    EXPECT_EQ(groundLog->collisions[0].rigidbody, ball);
    EXPECT_LT(groundLog->collisions[0].normal.y, -0.99f);
}

TEST_F(BodyTest, BouncyBallBouncesThenSettles) {
    // Bounciness is averaged: 0.8 on both returns 80% of the impact speed, 0.8 on one only 40%.
    Ground()->GetComponent<engine::BoxCollider>()->bounciness = 0.8f;
    engine::Rigidbody* ball = Ball({0, 3, 0}, engine::Layers::Default, 0.8f);
    float lowest = 10, highestAfterLanding = 0;
    bool landed = false;
    for (int i = 0; i < 400; ++i) {
        Steps(1);
        float y = ball->transform()->position().y;
        if (y < 0.55f) landed = true;
        if (landed) highestAfterLanding = std::max(highestAfterLanding, y);
        lowest = std::min(lowest, y);
    }
    EXPECT_NEAR(highestAfterLanding, 0.5f + 0.64f * 2.5f, 0.25f);
    EXPECT_GT(lowest, 0.3f); // never sinks through the ground
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
    EXPECT_LT(ball->velocity.magnitude(), 0.05f);
}

// Whether a falling ball stops on a slab, by the layers of the two.
struct LayerCase {
    const char* name;
    int ballLayer;
    int groundLayer;
    bool rests;
};
void PrintTo(const LayerCase& c, std::ostream* os) {
    *os << c.name;
}

class LayerMatrix : public BodyTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerMatrix, DecidesWhetherBodiesTouch) {
    const LayerCase& c = GetParam();
    Ground(c.groundLayer);
    engine::Rigidbody* ball = Ball({0, 1, 0}, c.ballLayer);
    auto* log = Log(ball->gameObject(), "ball");
    Steps(50);
    if (c.rests) {
        EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
        EXPECT_EQ(log->collisions.size(), 1u);
    } else {
        EXPECT_LT(ball->transform()->position().y, -2.f);
        EXPECT_TRUE(log->collisions.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layers, LayerMatrix,
    ::testing::Values(
        LayerCase{"NonCollideOnPlayer", engine::Layers::PlayerNonCollide, engine::Layers::Player, false},
        LayerCase{"PlayerOnNonCollide", engine::Layers::Player, engine::Layers::PlayerNonCollide, false},
        LayerCase{"NonCollideOnDefault", engine::Layers::PlayerNonCollide, engine::Layers::Default, true},
        LayerCase{"DefaultOnPlayer", engine::Layers::Default, engine::Layers::Player, true},
        LayerCase{"BotOnRoad", engine::Layers::Bot, engine::Layers::Road, true}),
    [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

TEST_F(BodyTest, LayerChangesAndMatrixChangesApplyToBodiesAlreadyTouching) {
    Ground(engine::Layers::Player);
    engine::Rigidbody* ball = Ball({0, 0.5f, 0});
    Steps(10);
    ASSERT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);

    // The thrown-ball case: the ball moves to the layer that does not touch the player.
    ball->gameObject()->setLayer(engine::Layers::PlayerNonCollide);
    ball->WakeUp();
    Steps(20);
    EXPECT_LT(ball->transform()->position().y, 0.f);

    // Game code can change the matrix too.
    engine::Rigidbody* other = Ball({3, 0.5f, 0}, engine::Layers::Bot);
    Steps(10);
    ASSERT_NEAR(other->transform()->position().y, 0.5f, 0.02f);
    engine::Physics::IgnoreLayerCollision(engine::Layers::Bot, engine::Layers::Player);
    EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(engine::Layers::Player, engine::Layers::Bot));
    other->WakeUp();
    Steps(20);
    EXPECT_LT(other->transform()->position().y, 0.f);
}

// One body, two solid children on different layers: each child keeps its own object's layer. The
// ball lands off the body's centre, which must not turn a kinematic body.
TEST_F(BodyTest, CompoundChildrenKeepTheirOwnLayersAndKinematicBodiesStayPut) {
    auto* truck = Make("truck", {0, 0, 0});
    engine::Rigidbody* truckBody = Body(truck, true);
    auto* cab = Make("cab", {-2, 0, 0}, truck->transform());
    cab->setLayer(engine::Layers::Player);
    Box(cab, Vector3{2, 1, 2});
    auto* bed = Make("bed", {2, 0, 0}, truck->transform());
    engine::BoxCollider* bedBox = Box(bed, Vector3{2, 1, 2});
    Log(truck, "truck");
    Log(bed, "bed");
    engine::Rigidbody* overCab = Ball({-2, 2, 0}, engine::Layers::PlayerNonCollide);
    engine::Rigidbody* overBed = Ball({2, 2, 0}, engine::Layers::PlayerNonCollide);
    auto* ballLog = Log(overBed->gameObject(), "ball");
    Steps(50);
    // The body's object hears of its child's contacts too, on the same step.
    ASSERT_FALSE(journal.empty());
    std::string at = journal[0].substr(journal[0].find('@'));
    EXPECT_THAT(journal, ::testing::UnorderedElementsAre("truck:hit:ball" + at, "bed:hit:ball" + at,
                                                         "ball:hit:bed" + at));
    ASSERT_EQ(ballLog->collisions.size(), 1u);
    EXPECT_EQ(ballLog->collisions[0].collider, bedBox);
    EXPECT_EQ(ballLog->collisions[0].rigidbody, truckBody);
    EXPECT_LT(overCab->transform()->position().y, -2.f);
    EXPECT_NEAR(overBed->transform()->position().y, 1.0f, 0.02f);
    EXPECT_LT(engine::Quaternion::Angle(truckBody->rotation(), engine::Quaternion::identity()), 0.01f);
    EXPECT_LT(truckBody->position().magnitude(), 1e-4f);
}

// The dead-bot case: a kinematic body following its transform becomes a dynamic body with its
// own velocity, gravity and spin.
TEST_F(BodyTest, KinematicBodyFollowsItsTransformThenFliesWhenMadeDynamic) {
    Ground();
    auto* bot = Make("bot", {0, 0.5f, 0});
    Box(bot);
    engine::Rigidbody* rb = Body(bot, true);
    rb->useGravity = false; // ignored while kinematic
    bot->AddComponent<Mover>(Vector3{0, 0.5f, 0}, Vector3{0, 0, 0.1f}, false);
    Steps(10);
    EXPECT_NEAR(rb->transform()->position().z, 1.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity.z, 5.f, 0.01f); // 0.1 per 0.02 s step
    EXPECT_NEAR(rb->position().z, 1.0f, 1e-4f);

    bot->GetComponent<Mover>()->setEnabled(false);
    rb->isKinematic = false;
    rb->useGravity = true;
    rb->velocity = {0, 20, 5};
    rb->angularVelocity = Vector3{1, 2, 3}.normalized() * 155.f;
    Steps(1);
    EXPECT_NEAR(rb->velocity.y, 20 - 9.81f * 0.02f, 0.01f);
    EXPECT_NEAR(rb->velocity.z, 5, 0.01f);
    EXPECT_NEAR(rb->angularVelocity.magnitude(), 7.f, 0.01f); // capped like any body
    float y0 = rb->transform()->position().y;
    Steps(25);
    EXPECT_GT(rb->transform()->position().y, y0 + 5);
    EXPECT_GT(rb->transform()->position().z, 3.f);
}

TEST_F(BodyTest, ForcesImpulsesAndFrozenAxes) {
    engine::Rigidbody* a = Ball({0, 10, 0});
    a->useGravity = false;
    a->mass = 2;
    a->AddForce({0, 0, 4}, engine::ForceMode::Impulse);        // 2 m/s
    a->AddForce({3, 0, 0}, engine::ForceMode::VelocityChange); // 3 m/s
    a->constraints = engine::RigidbodyConstraints::FreezePositionX;
    Steps(1);
    EXPECT_NEAR(a->velocity.z, 2.f, 1e-4f);
    EXPECT_NEAR(a->velocity.x, 0.f, 1e-6f);
    EXPECT_NEAR(a->transform()->position().x, 0.f, 1e-6f);

    a->constraints = engine::RigidbodyConstraints::None;
    a->velocity = {};
    a->AddExplosionForce(10, a->position() + Vector3{-1, 0, 0}, 5, 0, engine::ForceMode::VelocityChange);
    Steps(1);
    EXPECT_NEAR(a->velocity.x, 10 * (1 - 1.f / 5), 1e-3f);
}

TEST_F(BodyTest, InterpolatedBodyMovesEveryFrameBetweenSteps) {
    auto sample = [&](engine::RigidbodyInterpolation mode) {
        engine::World::Get().Clear();
        engine::Rigidbody* rb = Ball({0, 50, 0});
        rb->interpolation = mode;
        Frames(6);
        int stillFrames = 0;
        float last = rb->transform()->position().y;
        for (int i = 0; i < 30; ++i) {
            Frames(1);
            float y = rb->transform()->position().y;
            EXPECT_LE(y, last);
            if (y == last) ++stillFrames;
            // Never ahead of the physics pose.
            EXPECT_GE(y, rb->position().y - 1e-4f);
            last = y;
        }
        return stillFrames;
    };
    EXPECT_GT(sample(engine::RigidbodyInterpolation::None), 3); // 60 frames, 50 steps a second
    EXPECT_EQ(sample(engine::RigidbodyInterpolation::Interpolate), 0);
}

class HingeTest : public PhysicsTest {
protected:
    // A 0.4 × 2 × 0.4 bar hanging from `top`; its joint point is its upper end.
    engine::Rigidbody* Bar(Vector3 top, engine::HingeJoint** joint) {
        auto* bar = Make("bar", top - Vector3{0, 1, 0});
        Box(bar, Vector3{0.4f, 2, 0.4f});
        engine::Rigidbody* rb = Body(bar, false);
        *joint = bar->AddComponent<engine::HingeJoint>();
        (*joint)->anchor = {0, 1, 0};
        (*joint)->axis = {0, 0, 1};
        return rb;
    }
    static float Gap(engine::HingeJoint* j, Vector3 pivot) {
        return Vector3::Distance(j->transform()->TransformPoint(j->anchor), pivot);
    }
};

TEST_F(HingeTest, KeepsTheBodyOnItsAnchorWhileItSwingsAndWhenTheAnchorMoves) {
    auto* hook = Make("hook", {0, 5, 0});
    engine::Rigidbody* hookBody = Body(hook, true);
    engine::HingeJoint* joint = nullptr;
    engine::Rigidbody* bar = Bar({0, 5, 0}, &joint);
    Steps(1);
    // Joined after the first step, as a component does at Start.
    joint->connectedBody = hookBody;
    bar->velocity = {4, 0, 0};
    float maxSwing = 0, maxGap = 0, maxZ = 0;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        maxSwing = std::max(maxSwing, std::fabs(bar->transform()->position().x));
        maxGap = std::max(maxGap, Gap(joint, hook->transform()->position()));
        maxZ = std::max(maxZ, std::fabs(bar->transform()->position().z));
    }
    EXPECT_TRUE(joint->isConnected());
    EXPECT_GT(maxSwing, 0.5f);
    EXPECT_LT(maxGap, 0.05f);
    EXPECT_LT(maxZ, 1e-3f); // it turns about z only

    // Carry the hook away: the bar comes along.
    hook->AddComponent<Mover>(Vector3{0, 5, 0}, Vector3{0.05f, 0, 0}, false);
    Steps(80);
    EXPECT_GT(hook->transform()->position().x, 3.5f);
    EXPECT_LT(Gap(joint, hook->transform()->position()), 0.1f);

    // A joint whose connected body is gone holds to the world where it is, like one never joined.
    Vector3 pivot = hook->transform()->position();
    engine::World::Get().DestroyImmediate(hook);
    Steps(60);
    EXPECT_TRUE(joint->isConnected());
    EXPECT_LT(Gap(joint, pivot), 0.1f);
}

TEST_F(HingeTest, WithoutAConnectedBodyHoldsToTheWorld) {
    engine::HingeJoint* joint = nullptr;
    engine::Rigidbody* bar = Bar({2, 5, 0}, &joint);
    bar->velocity = {3, 0, 0};
    float maxGap = 0;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        maxGap = std::max(maxGap, Gap(joint, {2, 5, 0}));
    }
    EXPECT_TRUE(joint->isConnected());
    EXPECT_LT(maxGap, 0.05f);
    EXPECT_LT(bar->transform()->position().y, 4.5f);
}

} // namespace
} // namespace physicstest
