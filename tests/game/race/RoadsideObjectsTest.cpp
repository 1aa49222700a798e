/*
 * Checks how decorations, pillars, cube walls, gems and the finish line are planned along a road
 * and later spawned. A planner built on the fixture's record and spline writes its placements into
 * that record, where the tests read them; SpawTrackObjects turns such a list into live objects,
 * one entry per frame. The roads are straight, so a position reads directly as distance driven and
 * offset to the side. Placement is random, so the planning tests check ranges, gaps and counts
 * instead of exact spots.
 */
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "RaceTestSupport.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/race/BezierSpline.h"
#include "game/race/RoadsideObjects.h"
#include "game/race/TrackPartHolder.h"

using drift::DecorationObjectMeta;
using drift::DecorationSetMeta;
using drift::GameMode;
using drift::RoadsideObjects;
using drift::TrackObjectsInstances;
using engine::Vector3;

namespace {

// Keeps the calls below short: Kind("B", 1.5f, 12, 30, 10, 1) has radius 1.5, road distance 12 to
// 30, a limit of 10 instances and draw weight 1.
DecorationObjectMeta Kind(std::string name, float radius, float minD, float maxD, int maxCount, float weight) {
    DecorationObjectMeta k;
    k.prefabName = std::move(name);
    k.radius = radius;
    k.minDistanceFromRoad = minD;
    k.maxDistanceFromRoad = maxD;
    k.maxInstancesCount = maxCount;
    k.weight = weight;
    return k;
}

// Gives null for an id that isn't listed. The result points into the list, so it must not be used
// after the list has grown.
const TrackObjectsInstances* Entry(const std::vector<TrackObjectsInstances>& list, const std::string& id) {
    for (const auto& e : list)
        if (e.prefabId == id) return &e;
    return nullptr;
}

// A straight race spline along +z from the origin, `length` long, its parameter proportional to distance.
class RoadsideObjectsTest : public racetest::RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        // With a fixed seed the draws repeat on each run, so the minimum counts asserted in the
        // tests don't come and go.
        engine::Random::Seed(7);
        spline = engine::GameObject::Create("RoadSplineCenter")->AddComponent<drift::BezierSpline>();
        SetStraight(1000);
        // SetStraight leaves the record alone, so a test that wants another road length has to set
        // both.
        record.trackLength = 1000;
    }
    // Inner control points at exact thirds make the cubic linear in its parameter. For length
    // 1000, t = 0.5 gives 0.375 * 333.3 + 0.375 * 666.7 + 0.125 * 1000 = 500.
    void SetStraight(float length) {
        spline->SetPointsAndModes({{0, 0, 0}, {0, 0, length / 3}, {0, 0, 2 * length / 3}, {0, 0, length}},
                                  {drift::BezierControlPointMode::Free, drift::BezierControlPointMode::Free});
    }
    // Each call makes a new planner, but the results gather in `record`, which outlives it. One
    // spline fills both spline parameters, so the two lines coincide in these tests.
    RoadsideObjects Planner() { return RoadsideObjects(record, *spline, *spline); }

    drift::GeneratedTrackData record;
    drift::BezierSpline* spline = nullptr;
};

TEST_F(RoadsideObjectsTest, ClearanceFromTheRoadAndFromPlacedDecorationsCountsEqualDistancesAsClear) {
    DecorationSetMeta set;
    set.decorationObjects = {Kind("A", 2, 12, 30, 10, 1), Kind("B", 1.5f, 12, 30, 10, 1)};
    // Refers into the vector, so no kind may be added to the set after this line.
    const auto& a = set.decorationObjects[0];
    auto planner = Planner();
    std::vector<TrackObjectsInstances> placed;
    // 14 from the centre line minus radius 2 is exactly the minimum.
    EXPECT_TRUE(planner.CheckObjectToPlace(a, {14, 0, 500}, placed, set));
    // 13.9 - 2 = 11.9 falls short of the minimum of 12.
    EXPECT_FALSE(planner.CheckObjectToPlace(a, {13.9f, 0, 500}, placed, set));
    EXPECT_TRUE(planner.CheckObjectToPlace(a, {-14, 0, 500}, placed, set));
    // Beyond the road's end the nearest road point is its last one.
    EXPECT_FALSE(planner.CheckObjectToPlace(a, {0, 0, 1010}, placed, set));

    RoadsideObjects::AddTrackObjectInstance(placed, "B", {30, 0, 500}, 0);
    // Radii 2 + 1.5 plus 1.
    EXPECT_TRUE(planner.CheckObjectToPlace(a, {34.5f, 0, 500}, placed, set));
    // The gap to B is 4.4 where 4.5 is needed. The road is far enough away, at 34.4 - 2 = 32.4, so
    // the refusal can only come from the neighbour.
    EXPECT_FALSE(planner.CheckObjectToPlace(a, {34.4f, 0, 500}, placed, set));
    // A placed id that is not a kind of the set counts with radius 0.
    RoadsideObjects::AddTrackObjectInstance(placed, "Stranger", {60, 0, 500}, 0);
    // The gap of 3 equals 2 + 0 + 1. The spot is also 61 from the road after the radius, well past
    // the kind's maximum of 30, so this check does not apply that maximum.
    EXPECT_TRUE(planner.CheckObjectToPlace(a, {63, 0, 500}, placed, set));
    EXPECT_FALSE(planner.CheckObjectToPlace(a, {62.9f, 0, 500}, placed, set));
}

TEST_F(RoadsideObjectsTest, AddTrackObjectInstanceKeepsOneEntryPerTemplateInOrderOfFirstUse) {
    std::vector<TrackObjectsInstances> list;
    RoadsideObjects::AddTrackObjectInstance(list, "X", {1, 0, 0}, 10);
    RoadsideObjects::AddTrackObjectInstance(list, "Y", {2, 0, 0}, 20);
    // X joins its first entry although Y came in between. Position and rotation at the same index
    // belong to the same object.
    RoadsideObjects::AddTrackObjectInstance(list, "X", {3, 0, 0}, 30);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].prefabId, "X");
    EXPECT_EQ(list[0].positions, (std::vector<Vector3>{{1, 0, 0}, {3, 0, 0}}));
    EXPECT_EQ(list[0].yRotations, (std::vector<float>{10, 30}));
    EXPECT_EQ(list[1].prefabId, "Y");
}

TEST_F(RoadsideObjectsTest, OneWayRoadObjectsPillarsFaceTheRoadGemsOnTheDrivingLineFinishAtTheEnd) {
    drift::TrackGenerationSettings settings;
    settings.wallsAndPillarsMinDistance = 100;
    settings.wallsAndPillarsMaxDistance = 200;
    settings.gemsMinDistance = 30;
    settings.gemsMaxDistance = 50;
    Planner().UpdateRoadObjects(GameMode::OneWay, settings);
    const auto& list = record.objectsPositions;
    // Entries stand in order of first use, so this also pins the planning order: pillars, then
    // gems, then the finish line.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].prefabId, RoadsideObjects::PILLAR_PREFAB);
    EXPECT_EQ(list[1].prefabId, RoadsideObjects::GEM_PREFAB);
    EXPECT_EQ(list[2].prefabId, RoadsideObjects::FINISH_LINE_PREFAB);
    EXPECT_EQ(Entry(list, RoadsideObjects::CUBES_WALL_PREFAB), nullptr);

    const auto& pillars = list[0];
    // Pillars stand between 55 and 950. With gaps of at most 200, those 895 units hold at least
    // four even if the first comes a full gap after the start.
    ASSERT_GE(pillars.positions.size(), 4u);
    std::set<float> sides;
    for (size_t i = 0; i < pillars.positions.size(); ++i) {
        const Vector3 p = pillars.positions[i];
        EXPECT_NEAR(std::abs(p.x), 10, 1e-3f);
        sides.insert(p.x < 0 ? -1.f : 1.f);
        // Left pillars look along the road, right ones against it.
        EXPECT_NEAR(pillars.yRotations[i], p.x < 0 ? 0.f : 180.f, 1e-3f);
        EXPECT_GE(p.z, 0.055f * 1000 - 0.5f);
        EXPECT_LT(p.z, 0.95f * 1000 + 0.5f);
        if (i > 0) {
            // Pillars are stored in driving order, so the difference in z is the drawn distance
            // and needs no sorting.
            const float gap = p.z - pillars.positions[i - 1].z;
            EXPECT_GE(gap, 100 - 0.5f);
            EXPECT_LE(gap, 200 + 0.5f);
        }
    }
    // A handful of fair draws could all land on one side; the fixed seed keeps this check steady.
    EXPECT_EQ(sides.size(), 2u) << "sides are drawn per pillar";

    // Gems: the spaced run, then the finish run from t = 0.983 spaced 6..6.5.
    const auto& gems = list[1];
    std::vector<float> finishRun;
    for (size_t i = 0; i < gems.positions.size(); ++i) {
        EXPECT_NEAR(std::abs(gems.positions[i].x), 6, 1e-3f);
        EXPECT_GE(gems.yRotations[i], 0.f);
        EXPECT_LE(gems.yRotations[i], 360.f);
        // 960 separates the two runs. A gem of the spaced run beyond it would become the front of
        // finishRun and fail the check for 983.
        if (gems.positions[i].z > 960) finishRun.push_back(gems.positions[i].z);
    }
    // From 983 in steps of 6 to 6.5 the next gems fall at about 989 and 995; a fourth would lie
    // past 999, where the run ends.
    ASSERT_GE(finishRun.size(), 2u);
    EXPECT_NEAR(finishRun.front(), 983, 0.5f);
    for (size_t i = 1; i < finishRun.size(); ++i) {
        EXPECT_GE(finishRun[i] - finishRun[i - 1], 6 - 0.05f);
        EXPECT_LE(finishRun[i] - finishRun[i - 1], 6.5f + 0.05f);
    }
    EXPECT_LT(finishRun.back(), 999 + 0.5f);

    ASSERT_EQ(list[2].positions.size(), 1u);
    EXPECT_NEAR(list[2].positions[0].z, 999, 0.5f);
    EXPECT_NEAR(list[2].positions[0].x, 0, 1e-3f);
    EXPECT_NEAR(list[2].yRotations[0], 0, 1e-3f);
}

TEST_F(RoadsideObjectsTest, BonusLevelPlacesCubeWallsOnTheLanesAndNoPillars) {
    drift::TrackGenerationSettings settings;
    settings.wallsAndPillarsMinDistance = 60;
    settings.wallsAndPillarsMaxDistance = 80;
    // A road heading +x: the road's yaw is 90 and the right side is -z.
    spline->SetPointsAndModes({{0, 0, 0}, {333, 0, 0}, {667, 0, 0}, {1000, 0, 0}},
                              {drift::BezierControlPointMode::Free, drift::BezierControlPointMode::Free});
    Planner().UpdateRoadObjects(GameMode::BonusLvl, settings);
    EXPECT_EQ(Entry(record.objectsPositions, RoadsideObjects::PILLAR_PREFAB), nullptr);
    const auto* walls = Entry(record.objectsPositions, RoadsideObjects::CUBES_WALL_PREFAB);
    ASSERT_TRUE(walls);
    ASSERT_GE(walls->positions.size(), 5u);
    for (size_t i = 0; i < walls->positions.size(); ++i) {
        // This road runs along x, so the sideways offset shows up in z. Walls keep the road's yaw
        // of 90 on both sides, whereas pillars on the right are turned by 180.
        EXPECT_NEAR(std::abs(walls->positions[i].z), 5, 1e-3f);
        EXPECT_NEAR(walls->yRotations[i], 90, 1e-3f);
    }
    EXPECT_TRUE(Entry(record.objectsPositions, RoadsideObjects::GEM_PREFAB));
    EXPECT_TRUE(Entry(record.objectsPositions, RoadsideObjects::FINISH_LINE_PREFAB));
}

TEST_F(RoadsideObjectsTest, RightSideIsPositiveAndYawFollowsTheDirection) {
    auto planner = Planner();
    EXPECT_LT(Vector3::Distance(planner.Side(0.5f), {1, 0, 0}), 1e-4f);
    EXPECT_NEAR(RoadsideObjects::YawOf({0, 0, 1}), 0, 1e-4f);
    EXPECT_NEAR(RoadsideObjects::YawOf({1, 0, 0}), 90, 1e-4f);
    EXPECT_NEAR(RoadsideObjects::YawOf({0, 0, -1}), 180, 1e-4f);
    // Yaw counts from +z towards +x and stays non-negative, so heading -x gives 270 and not -90.
    EXPECT_NEAR(RoadsideObjects::YawOf({-1, 0, 0}), 270, 1e-4f);
}

// Ten straight pieces in a row: a 1000 long road along +z.
std::vector<drift::TrackPartHolder*> StraightPieces(int count) {
    // ASSERT macros work only in functions returning void, hence EXPECT here.
    auto tmpl = engine::Resources::LoadTemplate("ResAB/Roads/Completed/straight-long");
    EXPECT_TRUE(tmpl);
    std::vector<drift::TrackPartHolder*> parts;
    for (int i = 0; i < count; ++i)
        parts.push_back(tmpl->Instantiate({0, 0, 100.f * i}, {})->GetComponent<drift::TrackPartHolder>());
    return parts;
}

TEST_F(RoadsideObjectsTest, DecorationsRespectCountsClearanceAndTheSetsPresets) {
    DecorationSetMeta set;
    set.stepsToPlaceObjects = 300;
    set.ambientPresets = {"2", "3"};
    // "Rare" dominates the draw but may stand only twice; "Zero" (limit 0) still stands once.
    set.decorationObjects = {Kind("Rare", 1, 12, 20, 2, 1000), Kind("Zero", 1, 12, 20, 0, 1000),
                             Kind("Common", 1.5f, 12, 40, 1000, 1)};
    DecorationSetMeta never;
    never.weight = 0;
    never.ambientPresets = {"0"};
    never.decorationObjects = {Kind("Never", 1, 12, 20, 10, 1)};
    // A zero weight set is drawn only when the draw lands exactly on 0; put it last so ties go to `set`.
    Planner().UpdateDecorations(StraightPieces(10), {set, never});

    // The joined pieces replace the fixture's four-point spline. Ten pieces of one cubic segment
    // each share their joints, which gives 3 * 10 + 1 = 31 points.
    ASSERT_EQ(spline->points.size(), 31u) << "the pieces were joined into the race spline";
    EXPECT_TRUE(record.ambientPresetId == "2" || record.ambientPresetId == "3") << record.ambientPresetId;
    const auto& placed = record.decorPositions;
    EXPECT_EQ(Entry(placed, "Never"), nullptr);
    ASSERT_TRUE(Entry(placed, "Rare"));
    ASSERT_TRUE(Entry(placed, "Zero"));
    ASSERT_TRUE(Entry(placed, "Common"));
    EXPECT_EQ(Entry(placed, "Rare")->positions.size(), 2u);
    // The first instance of a kind is not held back by its limit, so 0 allows one, just as 1
    // would.
    EXPECT_EQ(Entry(placed, "Zero")->positions.size(), 1u);
    // Against two weights of 1000, Common would hardly be drawn in 300 steps. More than 20 of them
    // show that kinds at their limit no longer use up the steps.
    EXPECT_GT(Entry(placed, "Common")->positions.size(), 20u);

    // Everything clear of the road and of each other.
    std::vector<std::pair<Vector3, float>> all;
    for (const auto& e : placed) {
        float r = 0;
        for (const auto& k : set.decorationObjects)
            if (k.prefabName == e.prefabId) r = k.radius;
        EXPECT_EQ(e.positions.size(), e.yRotations.size());
        for (const auto& p : e.positions) {
            // Past either end the nearest road point is the end itself, so x alone is not the
            // distance. At x = 8, z = 1012 an object of radius 1 is 14.4 - 1 = 13.4 away and
            // clear, though x looks too small.
            const bool beyondEnds = p.z < 0 || p.z > 1000;
            if (!beyondEnds) {
                EXPECT_GE(std::abs(p.x) - r, 12 - 1e-3f) << e.prefabId;
            }
            all.push_back({p, r});
        }
    }
    // Starting j after i tests each pair once. Rare and Common, for example, need 1 + 1.5 + 1 =
    // 3.5 between their centres.
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j)
            EXPECT_GE(Vector3::Distance(all[i].first, all[j].first), all[i].second + all[j].second + 1 - 1e-3f);
}

TEST_F(RoadsideObjectsTest, ASetWithoutStepsOrKindsPlacesNothingButStillGivesAPreset) {
    // One step places nothing, just like zero or a negative count.
    for (int steps : {0, 1, -5}) {
        DecorationSetMeta set;
        set.stepsToPlaceObjects = steps;
        set.ambientPresets = {"1"};
        set.decorationObjects = {Kind("A", 1, 12, 20, 10, 1)};
        Planner().UpdateDecorations(StraightPieces(2), {set});
        EXPECT_TRUE(record.decorPositions.empty()) << steps;
        EXPECT_EQ(record.ambientPresetId, "1");
    }
    DecorationSetMeta empty;
    empty.stepsToPlaceObjects = 50;
    Planner().UpdateDecorations(StraightPieces(2), {empty});
    EXPECT_TRUE(record.decorPositions.empty());
    // The loop left "1" in the record, so the empty id shows that a set without presets overwrites
    // the old one.
    EXPECT_EQ(record.ambientPresetId, "");
}

TEST_F(RoadsideObjectsTest, SpawTrackObjectsRebuildsStoredPlacementsAndSkipsMissingTemplates) {
    std::vector<std::string> errors;
    // The listener writes to `errors` by reference, so it is removed before that vector goes out
    // of scope.
    int listener = engine::Log::AddListener([&](engine::LogLevel level, const std::string& m, const std::string&) {
        if (level == engine::LogLevel::Error) errors.push_back(m);
    });
    std::vector<TrackObjectsInstances> list = {
        {"ResAB/Props/Nope", {{1, 0, 1}}, {0}},
        {RoadsideObjects::GEM_PREFAB, {{6, 0, 50}, {-6, 0, 80}, {6, 0, 120}}, {45, 300}},
    };
    engine::Ref<engine::GameObject> holder = engine::GameObject::Create("Decorations");
    holder->transform()->setPosition({3, 0, 3}); // children keep their world placement
    const int frames = Run(RoadsideObjects::SpawTrackObjects(list, holder));
    engine::Log::RemoveListener(listener);
    // The entry with the missing template takes its frame too, and the three gems of the other
    // entry share one.
    EXPECT_EQ(frames, 2) << "one frame per entry";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "prefab is null! decorPosHolder.prefabId=ResAB/Props/Nope");

    ASSERT_EQ(holder->transform()->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        engine::Transform* t = holder->transform()->GetChild(i);
        EXPECT_LT(Vector3::Distance(t->position(), list[1].positions[static_cast<size_t>(i)]), 1e-4f);
        EXPECT_EQ(t->gameObject()->tag(), "Coin");
        // The gem entry has three positions but two rotations. The third gem must still be spawned
        // in its place, and its heading is left unchecked.
        if (i < 2) {
            const Vector3 expected = engine::Quaternion::Euler(0, list[1].yRotations[static_cast<size_t>(i)], 0) *
                                     Vector3::forward();
            // Comparing directions avoids the ambiguity of angles, where 300 and -60 are the same
            // heading.
            EXPECT_LT(Vector3::Distance(t->forward(), expected), 1e-4f);
        }
    }
}

} // namespace
