/*
 * Checks the real road pieces and roadside props by instantiating their templates and then asking
 * physics and the component lists what is there. The fixture adds the physics system to the
 * application, and the tests let a frame pass between placing an object and casting rays at it.
 * The piece list and the decoration names come from the design document, so a new entry there is
 * covered without a change here. The pieces that carry drift zones, obstacles, zombies or balls
 * are listed by hand, each with the tag and components its items must have.
 */
#include <set>
#include <string>

#include "RaceTestSupport.h"
#include "engine/content/Template.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/HittableObstacle.h"
#include "engine/render/MeshRenderer.h"
#include "game/race/BezierSpline.h"
#include "game/race/RoadsideObjects.h"
#include "game/race/TrackPartHolder.h"

using engine::Vector3;

namespace {

class RoadsideContentTest : public racetest::RaceFixture {
protected:
    // The base set-up goes first, as it prepares the world and registers the collider and body
    // components that the physics system works with.
    void SetUp() override {
        RaceFixture::SetUp();
        engine::Physics::ResetSettings();
        engine::Application::Get().AddSystem(&engine::PhysicsSystem::Get());
    }
    // Physics settings are global, so they are reset after each test as well as before it; a
    // change made in one test then can't reach the next.
    void TearDown() override {
        RaceFixture::TearDown();
        engine::Physics::ResetSettings();
    }
};

// The ray starts 5 above the point and runs 10 down, so a surface up to 5 above or below it
// counts. The mask keeps objects on other layers from passing as road.
bool HitsRoad(Vector3 at) {
    return engine::Physics::Raycast(at + Vector3{0, 5, 0}, Vector3::down(), 10, engine::Layers::Mask(engine::Layers::Road));
}

// The car finds its height by a ray cast onto the road layer: every piece, mirrored or not, must answer
// across the lanes and nowhere off the road.
TEST_F(RoadsideContentTest, EveryPieceHasAVisibleRoadAndARoadSurfaceUnderItsLanes) {
    for (const auto& meta : racetest::DesignData().trackParts) {
        for (bool mirrored : {false, true}) {
            auto tmpl = engine::Resources::LoadTemplate("ResAB/Roads/Completed/" + meta.trackPartId);
            ASSERT_TRUE(tmpl) << meta.trackPartId;
            // The offset and the 30 degree yaw matter: at the origin, a spline or collider that
            // ignored the piece's transform would still agree with the road.
            engine::GameObject* go = tmpl->Instantiate({200, 0, -50}, engine::Quaternion::Euler(0, 30, 0));
            // A negative x scale reverses the winding of the road's triangles, and the surface
            // must still answer a ray from above.
            if (mirrored) go->transform()->setLocalScale({-1, 1, 1});
            auto* road = go->transform()->Find("Road");
            ASSERT_TRUE(road) << meta.trackPartId;
            EXPECT_EQ(road->gameObject()->layer(), engine::Layers::Road);
            ASSERT_TRUE(road->gameObject()->GetComponent<engine::MeshRenderer>());
            EXPECT_TRUE(road->gameObject()->GetComponent<engine::MeshRenderer>()->mesh());
            // Gives the physics system a frame to take in the piece at its final place and scale
            // before rays are cast.
            Frames(1);
            auto* spline = go->GetComponent<drift::TrackPartHolder>()->centerSpline.get();
            // Thirteen samples from 0.02 to 0.98 keep clear of the very ends, where a ray could
            // slip past the edge of the mesh.
            for (float t = 0.02f; t < 1.f; t += 0.08f) {
                const Vector3 p = spline->GetPoint(t);
                const Vector3 right = engine::Quaternion::Euler(0, 90, 0) * spline->GetDirection(t);
                // The outer rays at 7.5 stay half a unit inside the road's half-width of 8.
                for (float side : {-7.5f, -5.f, 0.f, 5.f, 7.5f})
                    EXPECT_TRUE(HitsRoad(p + right * side)) << meta.trackPartId << " mirrored " << mirrored << " t " << t
                                                             << " side " << side;
                // At 12 from the centre line a ray is 4 past the road's edge and must miss. Pieces
                // with 180 in their id are left out of this check.
                if (meta.trackPartId.find("180") == std::string::npos) {
                    EXPECT_FALSE(HitsRoad(p + right * 12.f)) << meta.trackPartId << " t " << t;
                    EXPECT_FALSE(HitsRoad(p - right * 12.f)) << meta.trackPartId << " t " << t;
                }
            }
            // The next copy is placed at the same spot, so a piece left standing would answer the
            // rays meant for its mirrored twin.
            engine::World::Get().DestroyImmediate(go);
        }
    }
}

TEST_F(RoadsideContentTest, EveryDecorationAndRoadObjectTemplateExistsAndIsDrawn) {
    // A set, so a prefab shared by several decoration sets is loaded and checked once.
    std::set<std::string> paths = {drift::RoadsideObjects::PILLAR_PREFAB, drift::RoadsideObjects::CUBES_WALL_PREFAB,
                                   drift::RoadsideObjects::GEM_PREFAB, drift::RoadsideObjects::FINISH_LINE_PREFAB};
    for (const auto& set : racetest::DesignData().decorationSets)
        for (const auto& kind : set.decorationObjects) paths.insert(kind.prefabName);
    for (const auto& path : paths) {
        auto tmpl = engine::Resources::LoadTemplate(path);
        ASSERT_TRUE(tmpl) << path;
        engine::GameObject* go = tmpl->Instantiate();
        EXPECT_TRUE(go->GetComponentInChildren<engine::MeshRenderer>()) << path;
    }
}

TEST_F(RoadsideContentTest, PickupsFinishAndWallCarryTheirVolumes) {
    struct Case {
        const char* path;
        const char* tag;
        bool trigger;
    };
    for (const Case& c : {Case{drift::RoadsideObjects::GEM_PREFAB, "Coin", true},
                          Case{drift::RoadsideObjects::FINISH_LINE_PREFAB, "Finish", true}}) {
        engine::GameObject* go = engine::Resources::LoadTemplate(c.path)->Instantiate();
        EXPECT_EQ(go->tag(), c.tag);
        auto* col = go->GetComponent<engine::Collider>();
        ASSERT_TRUE(col) << c.path;
        EXPECT_EQ(col->isTrigger, c.trigger);
    }
    // The finish volume spans the road.
    Frames(1);
    // The finish line made in the loop still stands at the origin. Rays from z = -5 to z = 5 at x
    // = -8.5 and 8.5 must both meet it, so it reaches beyond the road's half-width of 8. The final
    // true is needed because the volume is a trigger.
    EXPECT_TRUE(engine::Physics::Raycast({-8.5f, 3, -5}, Vector3::forward(), 10, engine::Physics::AllLayers, true));
    EXPECT_TRUE(engine::Physics::Raycast({8.5f, 3, -5}, Vector3::forward(), 10, engine::Physics::AllLayers, true));

    engine::GameObject* wall = engine::Resources::LoadTemplate(drift::RoadsideObjects::CUBES_WALL_PREFAB)->Instantiate();
    int cubes = 0;
    for (int i = 0; i < wall->transform()->childCount(); ++i) {
        engine::GameObject* cube = wall->transform()->GetChild(i)->gameObject();
        EXPECT_EQ(cube->tag(), "Obstacle");
        EXPECT_TRUE(cube->GetComponent<engine::Collider>());
        ++cubes;
    }
    EXPECT_GE(cubes, 6);
    // A hit on one cube throws the whole wall.
    wall->transform()->GetChild(0)->gameObject()->GetComponent<drift::HittableObstacle>()->OnHitByPlayer(120, {0, 1, -3});
    // Only child 0 was hit, yet each cube must come out non-kinematic, so that physics moves it,
    // and solid instead of a trigger.
    for (int i = 0; i < wall->transform()->childCount(); ++i) {
        engine::GameObject* cube = wall->transform()->GetChild(i)->gameObject();
        EXPECT_FALSE(cube->GetComponent<engine::Rigidbody>()->isKinematic) << cube->name();
        EXPECT_FALSE(cube->GetComponent<engine::Collider>()->isTrigger) << cube->name();
    }
}

} // namespace

namespace {

// The pieces that carry something: every volume is tagged for the car and wired to what it moves.
TEST_F(RoadsideContentTest, PiecesCarryTheirDriftZoneObstaclesZombiesAndBalls) {
    struct Case {
        const char* piece;
        const char* tag;
        bool hittable;
        bool body;
    };
    // The two flags say whether an item must have, or must lack, a HittableObstacle and a
    // Rigidbody. The drift zone has neither, being a mere volume, while balls have a body but no
    // HittableObstacle.
    for (const Case& c : {Case{"sweep-drift", "DriftStatusChanger", false, false}, Case{"obstacles-straight", "Obstacle", true, true},
                          Case{"zombies-straight", "Zombie", true, true}, Case{"balls-straight", "Ball", false, true}}) {
        engine::GameObject* go = engine::Resources::LoadTemplate(std::string("ResAB/Roads/Completed/") + c.piece)->Instantiate();
        engine::Transform* content = go->transform()->Find("Content");
        ASSERT_TRUE(content) << c.piece;
        // Without this an empty Content node would pass, since the loop below would check nothing.
        ASSERT_GE(content->childCount(), 3) << c.piece;
        for (int i = 0; i < content->childCount(); ++i) {
            engine::GameObject* item = content->GetChild(i)->gameObject();
            EXPECT_EQ(item->tag(), c.tag) << c.piece;
            auto* col = item->GetComponent<engine::Collider>();
            ASSERT_TRUE(col) << item->name();
            EXPECT_TRUE(col->isTrigger) << item->name();
            EXPECT_EQ(item->GetComponent<engine::Rigidbody>() != nullptr, c.body) << item->name();
            auto* hittable = item->GetComponent<drift::HittableObstacle>();
            EXPECT_EQ(hittable != nullptr, c.hittable) << item->name();
            if (hittable) {
                // Each item lists just its own body and collider, unlike the wall, where a hit on
                // one cube frees them all.
                ASSERT_EQ(hittable->rigidbodies.size(), 1u);
                EXPECT_EQ(hittable->rigidbodies[0].get(), item->GetComponent<engine::Rigidbody>()) << item->name();
                ASSERT_EQ(hittable->colliders.size(), 1u);
                EXPECT_EQ(hittable->colliders[0].get(), col) << item->name();
            }
        }
    }
}

} // namespace
