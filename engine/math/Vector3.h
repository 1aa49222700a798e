/*
 * Float vector arithmetic passed by value. Plain operators return a new vector, while the compound
 * ones change the left side and return it. normalized, Distance and MoveTowards go through
 * magnitude and its square root; ProjectOnPlane needs just sqrMagnitude. Helpers that divide by a
 * length test for a near-zero one first, whereas operator/ leaves the divisor to its caller.
 */
#pragma once
#include <cmath>

namespace engine {

// Left-handed, y up: forward is +z, right is +x.
struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }

    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    // Exact per component, so results that differ by rounding compare unequal.
    constexpr bool operator==(const Vector3&) const = default;
    // An index other than 0 or 1 yields z; there is no range check.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrMagnitude() const { return x * x + y * y + z * z; }
    Vector3 normalized() const {
        float m = magnitude();
        // A vector of length 1e-5 or less gives zero, so the result is not always of unit length.
        return m > 1e-5f ? *this / m : Vector3{};
    }

    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters: Cross(right, up) is forward, and swapping the arguments negates it.
    static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    // Clamped to t in [0, 1].
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return a + (b - a) * t;
    }
    static constexpr Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
        Vector3 d = target - current;
        float m = d.magnitude();
        // Returning target itself makes the last move land exactly on it: from x = 0 to 10 with
        // maxDelta 3 the calls give 3, 6, 9, 10. The second test keeps the division below away
        // from a tiny m.
        if (m <= maxDelta || m < 1e-6f) return target;
        return current + d / m * maxDelta;
    }
    static Vector3 ProjectOnPlane(Vector3 v, Vector3 n) {
        float sq = n.sqrMagnitude();
        if (sq < 1e-12f) return v;
        // Dividing by the squared length lets n have any length: v (1, 2, 0) and n (0, 2, 0) give
        // 4 / 4 = 1, leaving (1, 0, 0).
        return v - n * (Dot(v, n) / sq);
    }
    // Unsigned angle in degrees.
    static float Angle(Vector3 a, Vector3 b);
    // Signed angle in degrees around axis (positive = clockwise seen from above for axis up).
    static float SignedAngle(Vector3 from, Vector3 to, Vector3 axis);
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

} // namespace engine
