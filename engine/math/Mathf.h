/*
 * Scalar helpers for plain floats and for angles in degrees. The angle functions build on one
 * another: Repeat wraps a difference into one turn, DeltaAngle folds it to the shorter way round,
 * and MoveTowardsAngle and LerpAngle travel along that signed result. SmoothDamp alone carries
 * state between calls, in the velocity its caller keeps.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
inline constexpr float Epsilon = 1.17549435e-38f;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
// Clamped to t in [0, 1].
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Clamped to [0, 1]; 0 when a == b.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }
// +1 for v >= 0, -1 otherwise (Sign(0) is +1).
inline float Sign(float v) { return v >= 0 ? 1.f : -1.f; }
// floor rounds down, so negatives wrap upward: Repeat(-30, 360) is -30 + 360 = 330. Clamp catches
// rounding just outside the range.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
// Shortest difference between two angles in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
    float d = Repeat(target - current, 360.f);
    // From 350 to 10, d is 20 and stays; from 10 to 350, d is 340 and becomes -20.
    return d > 180.f ? d - 360.f : d;
}
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // The result isn't wrapped: from 350 towards 10 with a step of 15 it is 365.
    return MoveTowards(current, current + d, maxDelta);
}
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
inline bool Approximately(float a, float b) {
    // The tolerance scales with the larger magnitude, about 0.001 near 1000; the Epsilon floor
    // lets 0 equal 0 under the strict comparison.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8);
}
// Critically damped spring towards target; velocity is carried by the caller.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = INFINITY);

} // namespace engine::Mathf
