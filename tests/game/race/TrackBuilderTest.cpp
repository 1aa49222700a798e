/*
 * Generates a track from a fixed seed, builds it from a turned marker and checks how neighbouring
 * pieces join, first on the pieces and then along one race spline merged from their centre
 * splines. The record, the spawned pieces and the raw pointers taken from them keep the same
 * order, so one index serves all three.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/race/BezierSpline.h"
#include "game/race/TrackBuilder.h"
#include "game/race/TrackPartHolder.h"
#include "RaceTestSupport.h"

using drift::BezierSpline;
using drift::GeneratedTrackData;
using drift::TrackPartHolder;
using engine::Vector3;

namespace {

class TrackBuilderTest : public racetest::RaceFixture {};

TEST_F(TrackBuilderTest, BuildsOnePiecePerFrameAndJoinsAContinuousRaceSpline) {
    engine::Random::Seed(21);
    GeneratedTrackData record;
    drift::TrackGenerator gen(racetest::ContextFor(racetest::DesignData(), 7));
    ASSERT_GE(Run(gen.Generate(record)), 0);
    // The check on the sign of the x scale covers both cases only if the track holds a mirrored
    // piece, so a seed without one stops the test here.
    bool anyMirrored = false;
    for (auto& p : record.generatedTrack) anyMirrored |= p.xMirrored;
    ASSERT_TRUE(anyMirrored) << "pick a seed whose track has a mirrored piece";

    auto* marker = engine::GameObject::Create("SpawnFirstRoadMarker");
    marker->transform()->SetPositionAndRotation({10, 0, 20}, engine::Quaternion::Euler(0, -60, 0));
    std::vector<engine::Ref<TrackPartHolder>> built;
    int frames = Run(drift::TrackBuilder::SpawnTrackParts(record.generatedTrack, marker, built));
    ASSERT_EQ(built.size(), record.generatedTrack.size());
    EXPECT_EQ(frames, int(built.size()));

    std::vector<TrackPartHolder*> parts;
    int curves = 0;
    for (size_t i = 0; i < built.size(); ++i) {
        TrackPartHolder* p = built[i].get();
        parts.push_back(p);
        EXPECT_EQ(p->finishDecoration, record.generatedTrack[i].finishDecoration);
        EXPECT_EQ(p->transform()->localScale().x, record.generatedTrack[i].xMirrored ? -1.f : 1.f);
        // Finish pieces stay out of the count because the race spline stops before them.
        if (!p->finishDecoration) curves += p->centerSpline->CurveCount();
        // Each piece starts where the previous one ends and leaves the way the road does.
        if (i == 0) continue;
        TrackPartHolder* prev = built[i - 1].get();
        EXPECT_LT(Vector3::Distance(p->centerSpline->GetPoint(0), prev->centerSpline->GetPoint(1)), 1e-2f) << i;
        // Between unit vectors, a dot product above 0.9999 allows about 0.8 degrees of difference.
        EXPECT_GT(Vector3::Dot(p->centerSpline->GetDirection(0), prev->centerSpline->GetDirection(1)), 0.9999f) << i;
    }

    auto* raceGo = engine::GameObject::Create("RoadSplineCenter");
    // The race object sits half a unit up, yet its spline is expected to start at the marker's
    // height of 0, so the merge has to convert world points into this object's space.
    raceGo->transform()->setPosition({0, 0.5f, 0});
    auto* race = raceGo->AddComponent<BezierSpline>();
    drift::TrackBuilder::UpdateSplineFromTrackParts(*race, parts, [](TrackPartHolder& p) { return p.centerSpline.get(); });
    EXPECT_EQ(race->CurveCount(), curves);
    // Joined cubic curves share their end points: two curves take 7 control points, not 8.
    EXPECT_EQ(race->ControlPointCount(), 3 * curves + 1);
    EXPECT_LT(Vector3::Distance(race->GetPoint(0), {10, 0, 20}), 1e-3f);
    // The race ends where the finish run begins.
    size_t finishStart = record.generatedTrack.size() - 15;
    EXPECT_LT(Vector3::Distance(race->GetPoint(1), parts[finishStart]->transform()->position()), 1e-2f);
    // Its length is the pieces' lengths, within the chord error of measuring.
    float sum = 0;
    for (size_t i = 0; i < finishStart; ++i) sum += parts[i]->spline->GetLength();
    float raceLength = 0;
    Vector3 prev = race->GetPoint(0);
    for (int i = 1; i <= 20000; ++i) {
        Vector3 p = race->GetPoint(float(i) / 20000.f);
        raceLength += Vector3::Distance(p, prev);
        prev = p;
    }
    EXPECT_NEAR(raceLength, sum, sum * 0.002f);
}

} // namespace
