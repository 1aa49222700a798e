/*
 * Evaluates a single cubic curve and its slope from four control points, holding no state; picking
 * the curve and its local t is left to the caller.
 */
#pragma once
#include "engine/math/Vector3.h"

namespace drift {

// Cubic Bezier helpers on four control points; t is clamped to 0..1.
class Bezier {
public:
    static engine::Vector3 GetPoint(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2, engine::Vector3 p3,
                                    float t) {
        t = Clamp01(t);
        float u = 1.f - t;
        return u * u * u * p0 + 3.f * u * u * t * p1 + 3.f * u * t * t * p2 + t * t * t * p3;
    }

    static engine::Vector3 GetFirstDerivative(engine::Vector3 p0, engine::Vector3 p1, engine::Vector3 p2,
                                              engine::Vector3 p3, float t) {
        // The slope is per unit of this curve's own t, not of a whole spline's parameter.
        t = Clamp01(t);
        float u = 1.f - t;
        return 3.f * u * u * (p1 - p0) + 6.f * u * t * (p2 - p1) + 3.f * t * t * (p3 - p2);
    }

private:
    static float Clamp01(float t) { return t < 0.f ? 0.f : (t > 1.f ? 1.f : t); }
};

} // namespace drift
