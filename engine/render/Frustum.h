/*
 * Extracts six clip planes from a view-projection matrix and tests boxes against them. FromMatrix
 * adds or subtracts matrix rows, and Intersects rejects a box as soon as it lies wholly outside
 * one plane.
 */
#pragma once
#include <cmath>

#include "engine/math/Matrix4x4.h"
#include "engine/render/Bounds.h"

namespace engine {

// The six planes of a camera's view volume, taken from its view-projection matrix (GL clip
// space), for culling boxes.
struct Frustum {
    // ax + by + cz + d >= 0 inside.
    struct Plane {
        float a, b, c, d;
    };
    Plane planes[6];

    static Frustum FromMatrix(const Matrix4x4& viewProj) {
        // The matrix is indexed column first, so a row is gathered across the four columns.
        auto row = [&](int r) { return Vector4Row{viewProj.m[0][r], viewProj.m[1][r], viewProj.m[2][r], viewProj.m[3][r]}; };
        Vector4Row r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
        Frustum f;
        // Clip space requires -w <= x <= w, which splits into w + x >= 0 and w - x >= 0; y and z
        // follow the same pattern.
        f.planes[0] = Make(r3, r0, 1);
        f.planes[1] = Make(r3, r0, -1);
        f.planes[2] = Make(r3, r1, 1);
        f.planes[3] = Make(r3, r1, -1);
        f.planes[4] = Make(r3, r2, 1);
        f.planes[5] = Make(r3, r2, -1);
        return f;
    }

    bool Intersects(const Bounds& b) const {
        for (const Plane& p : planes) {
            // The box's reach along the plane normal. For x + 5 >= 0, centre -6 with extent 2
            // gives -1 + 2, kept; centre -8 gives -3 + 2, rejected.
            float r = b.extents.x * std::fabs(p.a) + b.extents.y * std::fabs(p.b) + b.extents.z * std::fabs(p.c);
            float s = p.a * b.center.x + p.b * b.center.y + p.c * b.center.z + p.d;
            if (s + r < 0) return false;
        }
        return true;
    }

private:
    struct Vector4Row {
        float x, y, z, w;
    };
    static Plane Make(Vector4Row w, Vector4Row v, float sign) {
        Plane p{w.x + sign * v.x, w.y + sign * v.y, w.z + sign * v.z, w.w + sign * v.w};
        float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        if (len > 0) p = {p.a / len, p.b / len, p.c / len, p.d / len};
        return p;
    }
};

} // namespace engine
