#pragma once
#include <span>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace drift {

// 2D segment and rectangle intersection on the ground plane (x, z of world positions); the track
// generator uses it to keep road pieces from crossing each other. A rectangle is four corners in
// order, its sides 0-1, 1-2, 2-3 and 3-0.
class GeomUtils {
public:
    using Rect = std::span<const engine::Vector2, 4>;

    // Does segment p-p2 meet q-q2? intersection is (0, 0) unless a crossing point is found. Collinear
    // overlap compares x only, over the half-open range [min(q.x, q2.x), max(q.x, q2.x)).
    static bool LineSegementsIntersect(engine::Vector2 p, engine::Vector2 p2, engine::Vector2 q, engine::Vector2 q2,
                                       engine::Vector2& intersection,
                                       bool considerCollinearOverlapAsIntersect = false);
    // Sides tested in corner order, collinear overlap counted.
    static bool RectSideIntersectsSegment(Rect rect1, engine::Vector2 p1, engine::Vector2 p2);
    // Any side of one meeting any side of the other; a rectangle wholly inside the other does not count.
    static bool RectsSidesIntersects(Rect rect1, Rect rect2);

    static float Cross(engine::Vector2 a, engine::Vector2 b) { return a.x * b.y - a.y * b.x; }
    static bool IsZero(float value, float epsilon);
    static engine::Vector2 GetZXV2(engine::Vector3 origin) { return {origin.x, origin.z}; }
};

} // namespace drift
