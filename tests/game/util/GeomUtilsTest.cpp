/*
 * Checks segment intersection, the rectangle tests and a few small vector helpers against shapes
 * small enough to work out by hand. The segment test reports through both its return value and an
 * output point, and the table fixes both. Rectangles are arrays of four corners in order around
 * the outline, and only their sides count, so one lying wholly inside another does not intersect
 * it.
 */
#include <gtest/gtest.h>

#include <array>

#include "game/util/GeomUtils.h"

using drift::GeomUtils;
using engine::Vector2;

TEST(GeomUtils, LineSegementsIntersect) {
    // A touch at an end point counts as a hit. Take the first row: the points reached are (2t, 2t)
    // and (2u, 2 - 2u), equal at t = u = 0.5, which gives (1, 1). In the row crossing beyond p2
    // the lines meet at x = 2, twice the length of the first segment, so it is a miss.
    struct Case {
        const char* name;
        Vector2 p, p2, q, q2;
        bool collinearCounts;
        bool hit;
        // Expected output point. It is zero for misses and also for collinear hits, which have no
        // single crossing to report.
        Vector2 point;
    } cases[] = {
        {"crossing diagonals", {0, 0}, {2, 2}, {0, 2}, {2, 0}, false, true, {1, 1}},
        {"end point on end point", {0, 0}, {1, 0}, {1, 0}, {1, 1}, false, true, {1, 0}},
        {"start point on the other's middle", {1, 0}, {1, 5}, {0, 0}, {2, 0}, false, true, {1, 0}},
        {"end point on the other's middle", {0, 0}, {2, 0}, {1, 0}, {1, 5}, false, true, {1, 0}},
        {"would cross beyond p2", {0, 0}, {1, 0}, {2, -1}, {2, 1}, false, false, {0, 0}},
        {"would cross beyond q2", {0, 0}, {4, 0}, {2, 3}, {2, 1}, false, false, {0, 0}},
        {"parallel apart", {0, 0}, {1, 0}, {0, 1}, {1, 1}, true, false, {0, 0}},
        {"collinear touching, counted", {0, 0}, {1, 0}, {1, 0}, {2, 0}, true, true, {0, 0}},
        {"collinear touching, not counted", {0, 0}, {1, 0}, {1, 0}, {2, 0}, false, false, {0, 0}},
        {"collinear overlapping", {0, 0}, {3, 0}, {1, 0}, {2, 0}, true, false, {0, 0}},
        {"collinear containing", {1, 0}, {2, 0}, {0, 0}, {3, 0}, true, true, {0, 0}},
        {"collinear apart", {2, 0}, {3, 0}, {0, 0}, {1, 0}, true, false, {0, 0}},
        {"collinear, q reversed", {0, 0}, {1, 0}, {2, 0}, {1, 0}, true, true, {0, 0}},
        // Only x is compared, and the range is half-open: vertical segments never overlap.
        {"collinear vertical", {0, 0}, {0, 2}, {0, 1}, {0, 3}, true, false, {0, 0}},
        {"nearly parallel within epsilon", {0, 0}, {1, 0}, {0, 1}, {1, 1.00001f}, false, false, {0, 0}},
    };
    for (const auto& c : cases) {
        // The start value matches no expected point, so a call that leaves the output unwritten
        // fails, even when it reports a miss.
        Vector2 intersection{9, 9};
        EXPECT_EQ(GeomUtils::LineSegementsIntersect(c.p, c.p2, c.q, c.q2, intersection, c.collinearCounts), c.hit)
            << c.name;
        EXPECT_NEAR(intersection.x, c.point.x, 1e-5f) << c.name;
        EXPECT_NEAR(intersection.y, c.point.y, 1e-5f) << c.name;
    }
}

TEST(GeomUtils, Rectangles) {
    using Rect = std::array<Vector2, 4>;
    const Rect square{{{0, 0}, {2, 0}, {2, 2}, {0, 2}}};
    const Rect overlapping{{{1, 1}, {3, 1}, {3, 3}, {1, 3}}};
    const Rect inside{{{0.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 1.5f}, {0.5f, 1.5f}}};
    const Rect apart{{{5, 5}, {6, 5}, {6, 6}, {5, 6}}};
    // The square turned by 45 degrees about the same centre (1, 1). Neither shape has a corner
    // inside the other, so a test that only looked for contained corners would miss this crossing.
    const Rect rotated{{{1, -0.5f}, {2.5f, 1}, {1, 2.5f}, {-0.5f, 1}}};
    // The common side lies on x = 2. Other sides also meet end to end at (2, 0) and (2, 2), so the
    // hit does not depend on how collinear sides are treated.
    const Rect sharingSide{{{2, 0}, {4, 0}, {4, 2}, {2, 2}}};

    EXPECT_TRUE(GeomUtils::RectsSidesIntersects(square, overlapping));
    EXPECT_TRUE(GeomUtils::RectsSidesIntersects(overlapping, square));
    EXPECT_TRUE(GeomUtils::RectsSidesIntersects(square, rotated));
    EXPECT_TRUE(GeomUtils::RectsSidesIntersects(square, sharingSide));
    EXPECT_FALSE(GeomUtils::RectsSidesIntersects(square, inside));
    EXPECT_FALSE(GeomUtils::RectsSidesIntersects(inside, square));
    EXPECT_FALSE(GeomUtils::RectsSidesIntersects(square, apart));

    // One end lies inside, so the segment crosses the left side at (0, 1); the next one touches
    // only the corner (2, 2).
    EXPECT_TRUE(GeomUtils::RectSideIntersectsSegment(square, {-1, 1}, {1, 1}));
    EXPECT_TRUE(GeomUtils::RectSideIntersectsSegment(square, {2, 2}, {3, 3}));
    EXPECT_FALSE(GeomUtils::RectSideIntersectsSegment(square, {0.5f, 0.5f}, {1.5f, 1.5f}));
    EXPECT_FALSE(GeomUtils::RectSideIntersectsSegment(square, {3, 0}, {3, 2}));
}

TEST(GeomUtils, SmallHelpers) {
    EXPECT_FLOAT_EQ(GeomUtils::Cross({1, 0}, {0, 1}), 1);
    // 2 * 5 - 3 * 4 = -2, so swapping the two vectors would flip the sign.
    EXPECT_FLOAT_EQ(GeomUtils::Cross({2, 3}, {4, 5}), -2);
    EXPECT_TRUE(GeomUtils::IsZero(0.00009f, 0.0001f));
    EXPECT_TRUE(GeomUtils::IsZero(-0.00009f, 0.0001f));
    EXPECT_FALSE(GeomUtils::IsZero(-0.5f, 0.5f)); // strict
    // The result takes x first and z second; the y of 2 is dropped.
    EXPECT_EQ(GeomUtils::GetZXV2({1, 2, 3}), Vector2(1, 3));
}
