/*
 * Tests segments and rectangle sides against each other with 2D cross products.
 * RectsSidesIntersects walks the sides of one rectangle, RectSideIntersectsSegment those of the
 * other, and each pair ends in LineSegementsIntersect; the first hit stops the search.
 */
#include "game/util/GeomUtils.h"

#include <algorithm>

#include "game/util/UtilsCommon.h"

namespace drift {

namespace {
constexpr float ZERO_EPSILON = 0.0001f;
} // namespace

bool GeomUtils::IsZero(float value, float epsilon) { return UtilsCommon::IsAproxEqual(value, 0.f, epsilon); }

bool GeomUtils::LineSegementsIntersect(engine::Vector2 p, engine::Vector2 p2, engine::Vector2 q, engine::Vector2 q2,
                                       engine::Vector2& intersection, bool considerCollinearOverlapAsIntersect) {
    intersection = {0, 0};
    engine::Vector2 r = p2 - p;
    engine::Vector2 s = q2 - q;
    float rxs = Cross(r, s);
    float qpxr = Cross(q - p, r);

    // Near-zero rxs means parallel, and near-zero qpxr means q lies on the line through p as well.
    if (IsZero(rxs, ZERO_EPSILON) && IsZero(qpxr, ZERO_EPSILON)) {
        if (!considerCollinearOverlapAsIntersect) return false;
        float minX = std::min(q.x, q2.x);
        float maxX = std::max(q.x, q2.x);
        auto inRange = [&](float x) { return minX <= x && x < maxX; };
        return inRange(p.x) || inRange(p2.x);
    }
    if (IsZero(rxs, ZERO_EPSILON)) return false; // parallel, apart

    // Solves p + t*r = q + u*s. For (0,0)-(4,0) and (2,-1)-(2,3), rxs is 16, u is 4/16 and t is
    // 8/16, so they cross at (2,0). Both bounds are inclusive, so touching end points count.
    float u = qpxr / rxs;
    if (u < 0 || u > 1) return false;
    float t = Cross(q - p, s) / rxs;
    if (t < 0 || t > 1) return false;

    intersection = p + t * r;
    return true;
}

bool GeomUtils::RectSideIntersectsSegment(Rect rect1, engine::Vector2 p1, engine::Vector2 p2) {
    engine::Vector2 ignored;
    for (int side = 0; side < 4; ++side) {
        if (LineSegementsIntersect(rect1[side], rect1[(side + 1) % 4], p1, p2, ignored, true)) return true;
    }
    return false;
}

bool GeomUtils::RectsSidesIntersects(Rect rect1, Rect rect2) {
    for (int side2 = 0; side2 < 4; ++side2) {
        if (RectSideIntersectsSegment(rect1, rect2[side2], rect2[(side2 + 1) % 4])) return true;
    }
    return false;
}

} // namespace drift
