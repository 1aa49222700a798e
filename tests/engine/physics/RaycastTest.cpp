// Ray casts: layer masks, triggers only when asked, compound children, mirrored meshes, and
// transforms moved since the last step.
#include "PhysicsFixture.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"

#include <gmock/gmock.h>
#include <memory>

namespace physicstest {
namespace {

using engine::Vector3;
using engine::Layers::Mask;
namespace L = engine::Layers;

// A road surface over x in [0, 10], z in [-10, 10], mirrored by scale x = -1 onto x in [-10, 0].
// Along x = -3: a trigger (Default) whose top is at 2.5 and a Bot box whose top is at 4.5.
// At x = -6: a kinematic car whose body box sits on a child at height 1 (top 1.5), on Player.
class RaycastTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        road = Make("road", {0, 0, 0});
        road->setLayer(L::Road);
        road->transform()->setLocalScale({-1, 1, 1});
        auto mesh = std::make_shared<const engine::CollisionMesh>(
            std::vector<Vector3>{{0, 0, -10}, {10, 0, -10}, {10, 0, 10}, {0, 0, 10}},
            std::vector<int>{0, 2, 1, 0, 3, 2});
        roadCollider = road->AddComponent<engine::MeshCollider>();
        roadCollider->mesh = mesh;

        volume = Make("volume", {-3, 2, 0});
        Box(volume, Vector3::one(), true);
        bot = Make("bot", {-3, 4, 0});
        bot->setLayer(L::Bot);
        Box(bot);

        car = Make("car", {-6, 0, 0});
        carBody = Body(car, true);
        auto* hull = Make("hull", {-6, 1, 0}, car->transform());
        hull->setLayer(L::Player);
        hullCollider = Box(hull);
    }

    engine::GameObject *road, *volume, *bot, *car;
    engine::MeshCollider* roadCollider;
    engine::Rigidbody* carBody;
    engine::BoxCollider* hullCollider;
};

struct RayCase {
    const char* name;
    float x;
    float maxDistance;
    int mask;
    bool triggers;
    const char* hitObject; // null: no hit
    float hitY;
};
void PrintTo(const RayCase& c, std::ostream* os) {
    *os << c.name;
}

class RayCases : public RaycastTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayCases, FindTheClosestColliderTheMaskAllows) {
    const RayCase& c = GetParam();
    engine::RaycastHit hit;
    bool got = engine::Physics::Raycast({c.x, 10, 0}, {0, -2, 0}, c.maxDistance, c.mask, hit, c.triggers);
    if (!c.hitObject) {
        EXPECT_FALSE(got);
        return;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.collider->gameObject()->name(), c.hitObject);
    EXPECT_NEAR(hit.point.y, c.hitY, 1e-3f);
    EXPECT_NEAR(hit.distance, 10 - c.hitY, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f); // facing the ray, whatever the triangle winding
}

constexpr int kAll = engine::Physics::AllLayers;
INSTANTIATE_TEST_SUITE_P(
    Masks, RayCases,
    ::testing::Values(RayCase{"AllStopsAtTheTopBox", -3, 100, kAll, false, "bot", 4.5f},
                      RayCase{"RoadOnlyReachesTheMirroredRoad", -3, 100, Mask(L::Road), false, "road", 0},
                      RayCase{"TriggersAreSkippedByDefault", -3, 100, Mask(L::Default), false, nullptr, 0},
                      RayCase{"TriggersWhenAsked", -3, 100, Mask(L::Default), true, "volume", 2.5f},
                      RayCase{"TriggerCloserThanTheRoad", -3, 100, Mask(L::Default) | Mask(L::Road), true,
                              "volume", 2.5f},
                      RayCase{"TooShort", -3, 5, Mask(L::Road), false, nullptr, 0},
                      RayCase{"CompoundChild", -6, 100, kAll, false, "hull", 1.5f},
                      RayCase{"ThroughTheChildToTheRoad", -6, 100, Mask(L::Road), false, "road", 0},
                      RayCase{"MirroredAwayFromPositiveX", 3, 100, kAll, false, nullptr, 0}),
    [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

TEST_F(RaycastTest, HitNamesTheBodyOfACompoundChild) {
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({-6, 10, 0}, Vector3::down(), 100, engine::Physics::AllLayers, hit));
    EXPECT_EQ(hit.collider, hullCollider);
    EXPECT_EQ(hit.rigidbody, carBody);
    EXPECT_EQ(hit.transform, car->transform());
    EXPECT_EQ(hullCollider->attachedRigidbody(), carBody);
    EXPECT_EQ(roadCollider->attachedRigidbody(), nullptr);
}

TEST_F(RaycastTest, SeesTransformsMovedSinceTheLastStep) {
    Steps(1);
    bot->transform()->setPosition({3, 4, 0}); // a static collider moved by code
    car->transform()->setPosition({5, 0, 0}); // a kinematic body, its child along with it
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast({3, 10, 0}, Vector3::down(), 100, engine::Physics::AllLayers, hit));
    EXPECT_EQ(hit.collider->gameObject(), bot);
    ASSERT_TRUE(engine::Physics::Raycast({5, 10, 0}, Vector3::down(), 100, engine::Physics::AllLayers, hit));
    EXPECT_EQ(hit.collider, hullCollider);
    EXPECT_FALSE(engine::Physics::Raycast({-6, 10, 0}, Vector3::down(), 100, Mask(L::Player)));

    bot->transform()->setLocalScale({1, 3, 1}); // grows to a top of 5.5
    ASSERT_TRUE(engine::Physics::Raycast({3, 10, 0}, Vector3::down(), 100, engine::Physics::AllLayers, hit));
    EXPECT_NEAR(hit.point.y, 5.5f, 1e-3f);

    hullCollider->setEnabled(false);
    EXPECT_FALSE(engine::Physics::Raycast({5, 10, 0}, Vector3::down(), 100, Mask(L::Player)));
}

// The sync passes over colliders whose geometry reads as before: a field changed in place must
// still be seen, on a static collider, a compound child and a mesh.
TEST_F(RaycastTest, SeesGeometryChangedInPlaceSinceTheLastStep) {
    auto* ball = Make("ball", {3, 1, 5});
    auto* sphere = ball->AddComponent<engine::SphereCollider>();
    sphere->radius = 0.5f;
    Steps(2);
    auto topAt = [](float x, float z, int mask) {
        engine::RaycastHit hit;
        return engine::Physics::Raycast({x, 10, z}, Vector3::down(), 100, mask, hit) ? hit.point.y : -1.f;
    };
    EXPECT_NEAR(topAt(-3, 0, Mask(L::Bot)), 4.5f, 1e-3f);
    EXPECT_NEAR(topAt(3, 5, kAll), 1.5f, 1e-3f);

    bot->GetComponent<engine::BoxCollider>()->size = {1, 3, 1};
    EXPECT_NEAR(topAt(-3, 0, Mask(L::Bot)), 5.5f, 1e-3f) << "box size";
    bot->GetComponent<engine::BoxCollider>()->center = {0, 1, 0};
    EXPECT_NEAR(topAt(-3, 0, Mask(L::Bot)), 6.5f, 1e-3f) << "box centre";
    hullCollider->size = {1, 2, 1};
    EXPECT_NEAR(topAt(-6, 0, Mask(L::Player)), 2.f, 1e-3f) << "compound child";
    sphere->radius = 1.5f;
    EXPECT_NEAR(topAt(3, 5, kAll), 2.5f, 1e-3f) << "sphere radius";
    roadCollider->mesh = std::make_shared<const engine::CollisionMesh>(
        std::vector<Vector3>{{0, 1, -10}, {10, 1, -10}, {10, 1, 10}, {0, 1, 10}}, std::vector<int>{0, 2, 1, 0, 3, 2});
    EXPECT_NEAR(topAt(-8, 0, Mask(L::Road)), 1.f, 1e-3f) << "mesh";
}

TEST_F(RaycastTest, ZeroDirectionOrDistanceHitsNothing) {
    EXPECT_FALSE(engine::Physics::Raycast({-3, 10, 0}, Vector3::zero(), 100));
    EXPECT_FALSE(engine::Physics::Raycast({-3, 10, 0}, Vector3::down(), 0));
}

} // namespace
} // namespace physicstest
