#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/BoxCollider.h"
#include "game/race/BezierSpline.h"
#include "game/race/TrackBuilder.h"
#include "game/race/TrackPartHolder.h"
#include "support/GameFixture.h"

using drift::BezierControlPointMode;
using drift::BezierSpline;
using drift::TrackPartHolder;
using engine::Vector3;

namespace {

using Mode = BezierControlPointMode;

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class BezierSplineTest : public GameFixture {
protected:
    BezierSpline* MakeSpline(std::vector<Vector3> points, const std::string& name = "Spline") {
        auto* s = engine::GameObject::Create(name)->AddComponent<BezierSpline>();
        std::vector<Mode> modes((points.size() - 1) / 3 + 1, Mode::Free);
        s->SetPointsAndModes(std::move(points), std::move(modes));
        return s;
    }
    // A straight line along +z of the given length, handles at thirds (parameter proportional to distance).
    BezierSpline* Straight(float length, int curves = 1) {
        std::vector<Vector3> pts;
        for (int i = 0; i <= curves * 3; ++i) pts.push_back({0, 0, length * float(i) / float(curves * 3)});
        return MakeSpline(pts);
    }
};

TEST_F(BezierSplineTest, ParameterMapsToCurvesAndClampsAtBothEnds) {
    // Two curves with distinct knots: (0,0,0) .. (0,0,30) .. (60,0,30).
    BezierSpline* s = MakeSpline({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}, {0, 0, 30}, {20, 0, 30}, {40, 0, 30}, {60, 0, 30}});
    s->transform()->setPosition({100, 0, 0});
    EXPECT_EQ(s->CurveCount(), 2);
    EXPECT_EQ(s->ControlPointCount(), 7);
    ExpectNear(s->GetPoint(1.f), {160, 0, 30});
    ExpectNear(s->GetPoint(5.f), {160, 0, 30});
    ExpectNear(s->GetPoint(-0.3f), {100, 0, 0});
    ExpectNear(s->GetPoint(0.5f), {100, 0, 30}); // curve 1 at local t 0: its first knot
    ExpectNear(s->GetPoint(0.25f), {100, 0, 15});
    EXPECT_EQ(s->GetControlPointMode(2), s->modes[1]);
    EXPECT_EQ(s->GetControlPointMode(4), s->modes[1]);
    EXPECT_EQ(s->GetControlPointMode(5), s->modes[2]);
}

TEST_F(BezierSplineTest, VelocityAndDirectionCarryTheObjectsRotationAndScale) {
    BezierSpline* s = Straight(30);
    s->transform()->setPosition({5, 0, 5});
    s->transform()->setRotation(engine::Quaternion::Euler(0, 90, 0)); // forward turns into right
    s->transform()->setLocalScale({2, 2, 2});
    ExpectNear(s->GetVelocity(0.5f), {60, 0, 0}, 1e-3f); // local derivative (0,0,30), doubled and turned
    ExpectNear(s->GetDirection(0.2f), {1, 0, 0});
    ExpectNear(s->GetPoint(1.f), {65, 0, 5}, 1e-3f);
}

TEST_F(BezierSplineTest, NearestParameterIsAlwaysASampleBelowOne) {
    BezierSpline* s = Straight(100);
    float atEnd = s->GetNearestT(s->GetPoint(1.f), 0.001f);
    // The last sample below 1: repeated float additions of 0.001 reach 0.99999 before passing 1.
    float lastSample = 0.f;
    for (float t = 0.f; t < 1.f; t += 0.001f) lastSample = t;
    EXPECT_LT(atEnd, 1.f);
    EXPECT_EQ(atEnd, lastSample);
    EXPECT_GT(atEnd, 0.998f);
    EXPECT_EQ(s->GetNearestT({0, 0, -50}, 0.001f), 0.f);
    EXPECT_NEAR(s->GetNearestT({3, 0, 25.02f}, 0.001f), 0.25f, 1e-5f);
    // Every sample at the same distance: the earliest wins.
    BezierSpline* point = MakeSpline({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    EXPECT_EQ(point->GetNearestT({5, 5, 5}, 0.001f), 0.f);
    EXPECT_EQ(point->GetNearestTBySampling({5, 5, 5}, 0.001f), 0.f);
}

TEST_F(BezierSplineTest, NearestParameterMatchesTheFullSamplingExactly) {
    // A winding road of 40 curves, placed, turned, scaled and mirrored: the pruned search must give the
    // very sample the full walk gives, ties included (the road crosses itself).
    engine::Random::Seed(7);
    std::vector<Vector3> pts{{0, 0, 0}};
    Vector3 p{};
    for (int i = 0; i < 40 * 3; ++i) {
        p += Vector3{engine::Random::Range(-30.f, 30.f), engine::Random::Range(-1.f, 1.f), engine::Random::Range(-5.f, 40.f)};
        pts.push_back(p);
    }
    BezierSpline* s = MakeSpline(pts);
    // Each round changes what the searches keep between calls: the placement, then points edited in place.
    for (int placement = 0; placement < 3; ++placement) {
        if (placement == 1) {
            s->transform()->SetPositionAndRotation({-300, 2, 1200}, engine::Quaternion::Euler(0, 137, 0));
            s->transform()->setLocalScale({-1, 1, 1.5f});
        }
        if (placement == 2)
            for (size_t k = 5; k < s->points.size(); k += 7) s->points[k] += Vector3{40, 3, -60};
        for (int i = 0; i < 1500; ++i) {
            Vector3 target = s->GetPoint(engine::Random::value()) +
                             Vector3{engine::Random::Range(-80.f, 80.f), engine::Random::Range(-5.f, 5.f),
                                     engine::Random::Range(-80.f, 80.f)};
            if (i % 50 == 0) target = s->GetPoint(float(i) / 1500.f); // on the curve, often on a sample
            float dt = i % 3 == 0 ? 0.001f : (i % 3 == 1 ? 0.0137f : 0.25f);
            ASSERT_EQ(s->GetNearestT(target, dt), s->GetNearestTBySampling(target, dt)) << "sample " << i;
        }
    }
}

TEST_F(BezierSplineTest, DistanceStepsAreWholeStepsAndStopAtTheEnds) {
    BezierSpline* s = Straight(100); // 0.001 of t is 0.1 units
    float dt = s->GetDTByDist(0.5f, 1.f, 0.001f);
    EXPECT_NEAR(dt, 0.01f, 0.0011f); // 10 steps, at most one more
    EXPECT_NEAR(std::remainder(dt, 0.001f), 0.f, 1e-5f);
    EXPECT_LT(s->GetDTByDist(0.5f, -1.f, 0.001f), 0.f);
    EXPECT_NEAR(s->GetDTByDist(0.5f, -1.f, 0.001f), -dt, 1e-5f);
    EXPECT_EQ(s->GetDTByDist(1.f, 1.f, 0.001f), 0.f);
    EXPECT_EQ(s->GetDTByDist(-0.1f, 1.f, 0.001f), 0.f);
    EXPECT_EQ(s->GetDTByDist(0.5f, 0.f, 0.001f), 0.f);
    EXPECT_NEAR(s->GetDTByDist(0.9995f, 10.f, 0.001f), 0.001f, 1e-6f); // leaves the curve after one step
    EXPECT_NEAR(s->GetDTByDist(0.5f, 0.7f, 0.00005f), 0.007f, 0.00006f); // the per-frame call of a car

    EXPECT_EQ(s->GetTByDistance(0.999f, 50.f, 0.001f), 1.f);
    EXPECT_NEAR(s->GetTByDistance(0.5f, 0.f, 0.001f), 0.501f, 1e-5f); // a zero distance still steps once
    EXPECT_NEAR(s->GetTByDistance(0.5f, 10.f, 0.001f), 0.6f, 0.0011f);
    EXPECT_NEAR(s->GetTByDistance(0.5f, -10.f, 0.001f), 0.4f, 0.0011f);
    EXPECT_NEAR(s->GetTByDistance(0.5f, 1.f, 0.f), 0.51f, 0.0006f); // dt 0 walks in steps of 0.0005
    EXPECT_EQ(s->GetTByDistance(0.01f, -50.f, 0.001f), 0.f);

    // Degenerate steps end instead of spinning.
    EXPECT_EQ(s->GetDTByDist(0.5f, 1.f, 0.f), 0.f);
    EXPECT_EQ(s->GetNearestT({0, 0, 50}, 0.f), 0.f);
}

TEST_F(BezierSplineTest, LengthIsTheSumOfFiftyChords) {
    EXPECT_NEAR(Straight(100, 2)->GetLength(), 100.f, 1e-3f);
    // A quarter circle of radius 40 as one cubic: chords fall a little short of the arc.
    float k = 4.f / 3.f * std::tan(3.14159265f / 8.f) * 40.f;
    BezierSpline* arc = MakeSpline({{0, 0, 0}, {0, 0, k}, {40 - k, 0, 40}, {40, 0, 40}});
    EXPECT_NEAR(arc->GetLength(), 62.83f, 0.05f);
}

TEST_F(BezierSplineTest, MovingAKnotCarriesItsHandlesAndModesAreEnforced) {
    BezierSpline* s = MakeSpline({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 4}, {0, 0, 5}, {0, 0, 6}});
    s->SetControlPoint(3, {1, 0, 3});
    ExpectNear(s->points[2], {1, 0, 2});
    ExpectNear(s->points[4], {1, 0, 4});

    s->SetControlPointMode(3, Mode::Mirrored);
    s->SetControlPoint(2, {0, 0, 1}); // moving one handle mirrors the other through the knot
    ExpectNear(s->points[4], {2, 0, 5});
    s->SetControlPointMode(4, Mode::Aligned);
    s->SetControlPoint(4, {1, 0, 7}); // aligned: the other handle turns onto the line, keeping its length
    float keep = Vector3::Distance(s->points[3], {0, 0, 1});
    ExpectNear(s->points[2], s->points[3] + (s->points[3] - s->points[4]).normalized() * keep);

    // End knots are never enforced on an open spline.
    s->SetControlPointMode(0, Mode::Mirrored);
    s->SetControlPoint(1, {5, 0, 5});
    ExpectNear(s->points[0], {0, 0, 0});

    s->AddCurve();
    EXPECT_EQ(s->ControlPointCount(), 10);
    EXPECT_EQ(s->modes.size(), 4u);
    EXPECT_EQ(s->modes[3], s->modes[2]);
    ExpectNear(s->points[9], s->points[6] + Vector3{3, 0, 0});

    s->SetAllPointsModes(Mode::Free);
    for (Mode m : s->modes) EXPECT_EQ(m, Mode::Free);
    s->Reset();
    EXPECT_EQ(s->points, (std::vector<Vector3>{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}));
    EXPECT_EQ(s->modes, (std::vector<Mode>{Mode::Free, Mode::Free}));
}

TEST_F(BezierSplineTest, ALoopTiesTheLastKnotToTheFirst) {
    BezierSpline* s = MakeSpline({{0, 0, 0}, {0, 0, 1}, {1, 0, 2}, {2, 0, 2}, {3, 0, 2}, {3, 0, 1}, {3, 0, 0}});
    s->modes[0] = Mode::Mirrored;
    s->SetLoop(true);
    EXPECT_TRUE(s->Loop());
    EXPECT_EQ(s->modes.back(), Mode::Mirrored);
    ExpectNear(s->points[6], s->points[0]);
    s->SetControlPoint(0, {0, 1, 0}); // knot 0 moves point 1, the point before the end, and the end
    ExpectNear(s->points[6], {0, 1, 0});
    ExpectNear(s->points[5], {3, 1, 1});
    // Mirrored across the seam: point 5 is point 1 reflected through knot 0.
    ExpectNear(s->points[5], s->points[0] * 2.f - s->points[1]);
    s->SetControlPointMode(6, Mode::Free);
    EXPECT_EQ(s->modes[0], Mode::Free);
}

TEST_F(BezierSplineTest, AdjustHeightDropsPointsOntoTheGroundBelowThem) {
    BezierSpline* s = Straight(30);
    s->transform()->setPosition({0, 10, 0});
    std::vector<Vector3> origins;
    s->AdjustHeight([&](Vector3 origin, Vector3 dir, float maxDistance) -> std::optional<Vector3> {
        origins.push_back(origin);
        EXPECT_EQ(dir, Vector3::down());
        EXPECT_EQ(maxDistance, 200.f);
        if (origin.z > 25) return std::nullopt; // nothing under the last point
        return Vector3{origin.x, 2.f + origin.z * 0.1f, origin.z};
    });
    ASSERT_EQ(origins.size(), 4u);
    EXPECT_NEAR(origins[0].y, 60.f, 1e-4f);
    EXPECT_NEAR(s->points[1].y, -8.f + 1.f, 1e-4f); // world 3 at z 10, local = world - 10
    EXPECT_NEAR(s->points[3].y, 0.f, 1e-6f);
}

TEST_F(BezierSplineTest, AdjustHeightFindsTheGroundThroughThePhysicsWorld) {
    auto* ground = engine::GameObject::Create("Ground");
    ground->transform()->setPosition({0, 1, 15});
    ground->AddComponent<engine::BoxCollider>()->size = {20, 2, 20}; // top at 2, z from 5 to 25
    BezierSpline* s = Straight(30);
    s->transform()->setPosition({0, 10, 0});
    s->AdjustHeight();
    EXPECT_NEAR(s->points[0].y, 0.f, 1e-6f); // z 0: no ground below
    EXPECT_NEAR(s->points[1].y, -8.f, 1e-3f);
    EXPECT_NEAR(s->points[2].y, -8.f, 1e-3f);
    EXPECT_NEAR(s->points[3].y, 0.f, 1e-6f); // z 30: off the box
}

// Joining road pieces into the race spline.
class JoinTest : public BezierSplineTest {
protected:
    TrackPartHolder* Piece(int curves, Vector3 position, float yaw, bool mirrored = false) {
        auto* go = engine::GameObject::Create("Piece");
        auto* spline = go->AddComponent<BezierSpline>();
        std::vector<Vector3> pts;
        for (int i = 0; i <= curves * 3; ++i) pts.push_back({float(i), 0, float(i * 10)});
        spline->SetPointsAndModes(pts, std::vector<Mode>(size_t(curves + 1), Mode::Aligned));
        spline->modes[0] = Mode::Free;
        auto* holder = go->AddComponent<TrackPartHolder>();
        holder->centerSpline = spline;
        holder->spline = spline;
        go->transform()->SetPositionAndRotation(position, engine::Quaternion::Euler(0, yaw, 0));
        if (mirrored) go->transform()->setLocalScale({-1, 1, 1});
        return holder;
    }
};

TEST_F(JoinTest, JoiningTwoOneAndThreeCurvesDropsEachFollowingFirstKnot) {
    TrackPartHolder* a = Piece(2, {0, 0, 0}, 0);
    TrackPartHolder* b = Piece(1, {6, 0, 60}, 90);
    TrackPartHolder* c = Piece(3, {36, 0, 57}, 0, true);
    TrackPartHolder* finish = Piece(1, {0, 0, 500}, 0);
    finish->finishDecoration = true;
    BezierSpline* race = MakeSpline({{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}, "Race");
    race->transform()->setPosition({0, 0, -10});
    race->loop = false;

    drift::TrackBuilder::UpdateSplineFromTrackParts(*race, {a, b, c, finish},
                                                    [](TrackPartHolder& p) { return p.centerSpline.get(); });
    ASSERT_EQ(race->points.size(), 19u);
    ASSERT_EQ(race->modes.size(), 7u);
    EXPECT_EQ(race->modes[0], Mode::Free);          // only the very first piece keeps its first mode
    EXPECT_EQ(race->modes[3], Mode::Aligned);
    ExpectNear(race->points[0], {0, 0, 10});         // in the race spline's local coordinates
    ExpectNear(race->GetPoint(0), {0, 0, 0});
    // b's points 1..3 follow a's 6 points, turned by b's yaw 90 (local z becomes world x).
    ExpectNear(race->GetPoint(0), a->transform()->TransformPoint(a->centerSpline->points[0]));
    ExpectNear(race->points[7] + Vector3{0, 0, -10}, b->transform()->TransformPoint(b->centerSpline->points[1]));
    ExpectNear(race->points[7] + Vector3{0, 0, -10}, {6 + 10, 0, 60 - 1});
    // c is mirrored: its local x runs to world -x.
    ExpectNear(race->points[10] + Vector3{0, 0, -10}, {36 - 1, 0, 57 + 10});
    ExpectNear(race->points[18] + Vector3{0, 0, -10}, {36 - 9, 0, 57 + 90});
    EXPECT_FALSE(race->loop);

    // The list index decides which first knot is dropped, not the count of pieces taken.
    a->finishDecoration = true;
    drift::TrackBuilder::UpdateSplineFromTrackParts(*race, {a, b}, [](TrackPartHolder& p) { return p.centerSpline.get(); });
    EXPECT_EQ(race->points.size(), 3u);
    EXPECT_EQ(race->modes.size(), 1u);
}

} // namespace
