/*
 * Builds a shape as a polygon in the unit square, y up, maps it to texels with rows running down,
 * and writes one byte per texel from its distance to the outline. Distance and inside flag are
 * found in separate passes for polygons, and the last loop joins them into a signed value. A shape
 * without a polygon is drawn as a circle, straight from its radius.
 */
#include "engine/ui/ShapeSdf.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"

namespace engine {

namespace {

using Polygon = std::vector<Vector2>;

// Scales a polygon into the unit square keeping its aspect, centred.
Polygon FitToUnit(Polygon p) {
    // Reads p[0] before the loop, so the polygon must have a point, and its larger side must not
    // be zero for the division below.
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& v : p) x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    float s = 1.f / std::max(x1 - x0, y1 - y0);
    // The longer side fills 0..1 and the shorter one is centred: the gem is 1 wide and 0.9 high,
    // so oy = 0.05.
    float ox = (1.f - (x1 - x0) * s) * 0.5f, oy = (1.f - (y1 - y0) * s) * 0.5f;
    for (auto& v : p) v = {(v.x - x0) * s + ox, (v.y - y0) * s + oy};
    return p;
}

Polygon Star() {
    Polygon p;
    for (int i = 0; i < 10; ++i) {
        float a = Mathf::Deg2Rad * (90.f + 36.f * float(i));
        float r = (i % 2 == 0) ? 1.f : 0.4f;
        p.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return FitToUnit(p);
}

Polygon Heart() {
    Polygon p;
    constexpr int n = 160;
    // The curve is sampled without repeating its first point; the edge loops in BuildShapeSdf join
    // the last point to the first.
    for (int i = 0; i < n; ++i) {
        float t = 2.f * Mathf::PI * float(i) / float(n);
        float s = std::sin(t);
        p.push_back({16.f * s * s * s, 13.f * std::cos(t) - 5.f * std::cos(2 * t) - 2.f * std::cos(3 * t) - std::cos(4 * t)});
    }
    return FitToUnit(p);
}

Polygon Gem() { return FitToUnit({{0.25f, 0.9f}, {0.75f, 0.9f}, {1.f, 0.62f}, {0.5f, 0.f}, {0.f, 0.62f}}); }

Polygon Crown() {
    return FitToUnit({{0.06f, 0.f}, {0.94f, 0.f}, {1.f, 0.78f}, {0.73f, 0.46f}, {0.5f, 0.92f}, {0.27f, 0.46f}, {0.f, 0.78f}});
}

Polygon Arrow() { // points right; rotate the object for other directions
    return FitToUnit({{0.f, 0.36f}, {0.56f, 0.36f}, {0.56f, 0.1f}, {1.f, 0.5f}, {0.56f, 0.9f}, {0.56f, 0.64f}, {0.f, 0.64f}});
}

Polygon Triangle() { // a play sign: equal sides, pointing right
    return FitToUnit({{0.f, 0.f}, {0.866f, 0.5f}, {0.f, 1.f}});
}

float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    Vector2 ab = b - a, ap = p - a;
    // Clamping t keeps the nearest point on the segment, not on its endless line. The floor on the
    // divisor makes a zero-length edge give t = 0, the distance to a.
    float t = Mathf::Clamp01(Vector2::Dot(ap, ab) / std::max(ab.sqrMagnitude(), 1e-12f));
    return (ap - ab * t).magnitude();
}

} // namespace

std::vector<uint8_t> BuildShapeSdf(ImageShape shape, int cell, int spread) {
    Polygon poly;
    switch (shape) {
    case ImageShape::Star: poly = Star(); break;
    case ImageShape::Heart: poly = Heart(); break;
    case ImageShape::Gem: poly = Gem(); break;
    case ImageShape::Crown: poly = Crown(); break;
    case ImageShape::Arrow: poly = Arrow(); break;
    case ImageShape::Triangle: poly = Triangle(); break;
    default: break; // circle below; the rectangles are drawn analytically
    }
    const size_t n = size_t(cell) * size_t(cell);
    const float inner = float(cell - 2 * spread);
    const float far = float(spread) + 1.f; // distances beyond the spread all saturate
    // Texels that no edge visits keep far, and their inside flag alone decides between 0 and 255.
    std::vector<float> dist(n, far);
    std::vector<uint8_t> inside(n, 0);
    // Shape units to texels: x to the right, rows downwards from the top.
    auto toTexel = [&](Vector2 p) { return Vector2{float(spread) + p.x * inner, float(spread) + (1.f - p.y) * inner}; };

    if (poly.empty()) {
        Vector2 c = toTexel({0.5f, 0.5f});
        for (int row = 0; row < cell; ++row)
            for (int col = 0; col < cell; ++col) {
                float d = (Vector2{float(col) + 0.5f, float(row) + 0.5f} - c).magnitude() - inner * 0.5f;
                size_t i = size_t(row) * size_t(cell) + size_t(col);
                inside[i] = d < 0;
                dist[i] = std::min(std::fabs(d), far);
            }
    } else {
        std::vector<Vector2> pts;
        for (auto& p : poly) pts.push_back(toTexel(p));
        // Distances only matter within the spread of an edge: visit each edge's neighbourhood.
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            Vector2 a = pts[j], b = pts[i];
            int c0 = std::max(0, int(std::floor(std::min(a.x, b.x) - far))), c1 = std::min(cell - 1, int(std::ceil(std::max(a.x, b.x) + far)));
            int r0 = std::max(0, int(std::floor(std::min(a.y, b.y) - far))), r1 = std::min(cell - 1, int(std::ceil(std::max(a.y, b.y) + far)));
            for (int row = r0; row <= r1; ++row)
                for (int col = c0; col <= c1; ++col) {
                    float d = SegmentDistance({float(col) + 0.5f, float(row) + 0.5f}, a, b);
                    float& slot = dist[size_t(row) * size_t(cell) + size_t(col)];
                    slot = std::min(slot, d);
                }
        }
        // Inside by the even-odd rule, one scanline per row of texel centres.
        std::vector<float> xs;
        for (int row = 0; row < cell; ++row) {
            float y = float(row) + 0.5f;
            xs.clear();
            for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                Vector2 a = pts[j], b = pts[i];
                // One end must lie above y and the other not, so a corner exactly on the scanline
                // keeps the number of crossings even and a level edge never divides by zero.
                if ((a.y > y) != (b.y > y)) xs.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
            }
            std::sort(xs.begin(), xs.end());
            // Crossings pair up as enter and leave. A span from 2.3 to 5.5 marks columns 2, 3 and
            // 4, whose centres 2.5 to 4.5 lie in it; the centre at 5.5 is left out.
            for (size_t k = 0; k + 1 < xs.size(); k += 2)
                for (int col = std::max(0, int(std::ceil(xs[k] - 0.5f))); col < cell && float(col) + 0.5f < xs[k + 1]; ++col)
                    inside[size_t(row) * size_t(cell) + size_t(col)] = 1;
        }
    }
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        float signedTexels = inside[i] ? -dist[i] : dist[i];
        // With spread 4, a texel 2 outside gives 0.5 - 2 / 8 = 0.25, stored as 64; on the edge
        // 127.5 rounds up to 128.
        float v = Mathf::Clamp01(0.5f - signedTexels / (2.f * float(spread)));
        out[i] = uint8_t(std::lround(v * 255.f));
    }
    return out;
}

} // namespace engine
