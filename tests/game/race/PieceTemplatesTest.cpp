// The road-piece content obeys what the generator and the race spline rely on.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/Template.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "game/race/BezierSpline.h"
#include "game/race/TrackPartHolder.h"
#include "game/services/ResHelper.h"
#include "RaceTestSupport.h"

using drift::TrackPartHolder;
using engine::Vector3;

namespace {

// Instantiating pieces needs the physics, render, driving and race components that the shared
// fixture registers.
class PieceTemplatesTest : public racetest::RaceFixture {};

TEST_F(PieceTemplatesTest, EveryCataloguePieceStartsAtItsOriginEndsAtItsMarkerAndFitsItsFootprint) {
    constexpr float PI = 3.14159265f;
    for (const auto& meta : racetest::DesignData().trackParts) {
        // Adds the piece id to every failure message of this pass of the loop.
        SCOPED_TRACE(meta.trackPartId);
        auto tmpl = drift::ResHelper::Load<engine::Template>(drift::TrackPartMeta::GetPrefabPathById(meta.trackPartId));
        ASSERT_TRUE(tmpl);
        engine::GameObject* go = tmpl->Instantiate();
        auto* holder = go->GetComponent<TrackPartHolder>();
        ASSERT_TRUE(holder);
        ASSERT_TRUE(holder->endPoint && holder->spline && holder->centerSpline);
        drift::BezierSpline& center = *holder->centerSpline;
        // Each cubic segment adds three points to the start point, and each joint has one mode.
        // Two modes make one segment with 3 * 2 - 2 = 4 points.
        EXPECT_EQ(center.points.size(), 3 * center.modes.size() - 2);
        EXPECT_EQ(center.points.front(), Vector3::zero());
        Vector3 end = holder->endPoint->transform()->localPosition();
        EXPECT_LT(Vector3::Distance(center.points.back(), end), 1e-3f);
        // The next piece continues in the direction the road leaves this one.
        Vector3 leave = center.GetDirection(1.f), marker = holder->endPoint->transform()->forward();
        // For unit vectors a dot product above 0.99999 allows an angle of about 0.26 degrees.
        EXPECT_GT(Vector3::Dot(leave, marker), 0.99999f);
        EXPECT_GT(Vector3::Dot(center.GetDirection(0.f), Vector3::forward()), 0.99999f);

        // Road half-width 8 plus a margin of 2 stays inside the footprint all along.
        const Vector3 bl = holder->bottomLeftBorder, tr = holder->topRightBorder;
        for (int i = 0; i <= 200; ++i) {
            float t = float(i) / 200.f;
            Vector3 c = center.GetPoint(t);
            // A yaw of 90 turns the driving direction to its right-hand side: (0, 0, 1) becomes
            // (1, 0, 0).
            Vector3 side = engine::Quaternion::Euler(0, 90, 0) * center.GetDirection(t);
            for (float off : {-10.f, 10.f}) {
                Vector3 p = c + side * off;
                EXPECT_GE(p.x, bl.x - 0.05f) << t;
                EXPECT_LE(p.x, tr.x + 0.05f) << t;
                EXPECT_GE(p.z, bl.z - 0.05f) << t;
                EXPECT_LE(p.z, tr.z + 0.05f) << t;
            }
        }
        // Nothing of the footprint lies behind the joint with the previous piece.
        EXPECT_GE(bl.z, 0.f);

        float length = holder->spline->GetLength();
        // DeltaAngle folds the yaw into half a turn either way, so a left bend reported as 270
        // degrees counts as 90, or 1.571 radians.
        float turn = std::fabs(engine::Mathf::DeltaAngle(0, holder->endPoint->transform()->eulerAngles().y)) * PI / 180.f;
        if (meta.trackPartId == "uturn-180") {
            EXPECT_NEAR(length / PI, 25.f, 1.f);
        } else if (turn > 0.01f) {
            // Length divided by the turned angle is the mean radius: a 90 degree bend 94.2 long
            // has 94.2 / 1.571 = 60, just within the limit. The U-turn is tighter, about 25, and
            // so has its own branch.
            EXPECT_GE(length / turn, 30.f);
            EXPECT_LE(length / turn, 60.5f);
        } else if (meta.trackPartId.find("straight") != std::string::npos) {
            // A piece that ends in its starting direction and has no "straight" in its id gets no
            // length check.
            EXPECT_GE(length, 30.f);
            EXPECT_LE(length, 100.f + 1e-3f);
        }
        engine::World::Get().DestroyImmediate(go);
    }
}

} // namespace
