/*
 * Sweeps a cross-section along a path of points and writes the result as quads into a mesh
 * builder, then lays painted lines over it. Add first gives every path point an orthogonal frame
 * and a distance travelled; the surface and the markings are both placed from these two arrays.
 * The surface has one quad per profile segment and path segment, while markings are cut by
 * distance and interpolate between frames. SampleBezier can supply the path from control points.
 */
#include "engine/render/StripBuilder.h"

#include <algorithm>
#include <cmath>

#include "engine/render/MeshBuilder.h"

namespace engine {

namespace {
struct Frame {
    Vector3 position, right, up;
};

// The tangent at an inner point runs from its previous neighbour to its next, so a bend is shared
// between both segments. At the ends it is one-sided unless a non-zero end tangent replaces it.
std::vector<Frame> MakeFrames(const std::vector<Vector3>& path, const std::vector<Vector3>* ups,
                              const StripEnds* ends) {
    std::vector<Frame> frames(path.size());
    size_t n = path.size();
    for (size_t i = 0; i < n; ++i) {
        Vector3 t = path[std::min(i + 1, n - 1)] - path[i == 0 ? 0 : i - 1];
        if (ends && i == 0 && ends->startTangent.sqrMagnitude() > 0) t = ends->startTangent;
        if (ends && i == n - 1 && ends->endTangent.sqrMagnitude() > 0) t = ends->endTangent;
        t = t.normalized();
        Vector3 up = (ups && i < ups->size()) ? (*ups)[i].normalized() : Vector3::up();
        Vector3 right = Vector3::Cross(up, t).normalized();
        // The cross product vanishes when up is parallel to the tangent or the tangent is zero; a
        // fixed right keeps the strip's width there.
        if (right.sqrMagnitude() == 0) right = Vector3::right();
        // The given up need not be perpendicular to the path, so it is rebuilt from the other two
        // axes.
        up = Vector3::Cross(t, right).normalized();
        frames[i] = {path[i], right, up};
    }
    return frames;
}

// Expects points in ascending x and holds the end heights beyond them. Between (0, 0) and (2, 1),
// x = 0.5 gives 0.25.
float ProfileHeight(const StripProfile& profile, float x) {
    const auto& p = profile.points;
    if (p.empty()) return 0;
    if (x <= p.front().x) return p.front().y;
    for (size_t k = 0; k + 1 < p.size(); ++k) {
        if (x <= p[k + 1].x) {
            float span = p[k + 1].x - p[k].x;
            float t = span > 1e-6f ? (x - p[k].x) / span : 0;
            return p[k].y + (p[k + 1].y - p[k].y) * t;
        }
    }
    return p.back().y;
}
} // namespace

StripProfile StripProfile::Flat(float width, Color color) {
    StripProfile p;
    p.points = {{-width * 0.5f, 0}, {width * 0.5f, 0}};
    p.colors = {color};
    return p;
}

std::vector<float> StripBuilder::ArcLengths(const std::vector<Vector3>& path) {
    std::vector<float> s(path.size(), 0.f);
    for (size_t i = 1; i < path.size(); ++i) s[i] = s[i - 1] + Vector3::Distance(path[i - 1], path[i]);
    return s;
}

void StripBuilder::Add(MeshBuilder& b, const std::vector<Vector3>& path, const StripProfile& profile,
                       const std::vector<LaneMarking>& markings, const std::vector<Vector3>* ups,
                       const StripEnds* ends) {
    // Later code relies on this: the frame lookup reads a segment's two ends, and s.back() needs
    // an element.
    if (path.size() < 2 || profile.points.size() < 2) return;
    std::vector<Frame> f = MakeFrames(path, ups, ends);
    std::vector<float> s = ArcLengths(path);
    // The surface runs on past both ends by the overlap; the markings keep to the path.
    auto along = [&](size_t i) {
        if (!ends || ends->overlap <= 0) return Vector3::zero();
        // right x up is the direction of travel
        if (i == 0) return Vector3::Cross(f[0].up, f[0].right) * ends->overlap;
        if (i == f.size() - 1) return Vector3::Cross(f[i].right, f[i].up) * ends->overlap;
        return Vector3::zero();
    };
    auto at = [&](size_t i, Vector2 p) { return f[i].position + along(i) + f[i].right * p.x + f[i].up * p.y; };

    for (size_t k = 0; k + 1 < profile.points.size(); ++k) {
        Color base = k < profile.colors.size() ? profile.colors[k] : Color::white();
        bool striped = profile.altLength > 0 && k < profile.altColors.size();
        Vector2 p0 = profile.points[k], p1 = profile.points[k + 1];
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            Color c = base;
            // The segment's midpoint picks one colour for its whole length, so stripes change only
            // at path points. With altLength 5, a segment from 4 to 8 has midpoint 6, band 1, and
            // takes the alternate colour.
            if (striped && int(std::floor((s[i] + s[i + 1]) * 0.5f / profile.altLength)) % 2 == 1)
                c = profile.altColors[k];
            b.SetColor(c);
            b.AddQuad(at(i, p0), at(i + 1, p0), at(i + 1, p1), at(i, p1));
        }
    }

    float total = s.back();
    for (const LaneMarking& m : markings) {
        b.SetColor(m.color);
        // Height is sampled once, at the marking's centre, so the marking stays flat across its
        // width.
        float lift = ProfileHeight(profile, m.offset) + m.height;
        float left = m.offset - m.width * 0.5f, right = m.offset + m.width * 0.5f;
        // The frame at arc length `len`, walking forward with a cursor.
        size_t cursor = 0;
        auto frameAt = [&](float len) {
            while (cursor + 2 < s.size() && s[cursor + 1] < len) ++cursor;
            float span = s[cursor + 1] - s[cursor];
            float t = span > 1e-6f ? std::clamp((len - s[cursor]) / span, 0.f, 1.f) : 0.f;
            const Frame &a = f[cursor], &c = f[cursor + 1];
            return Frame{Vector3::LerpUnclamped(a.position, c.position, t),
                         Vector3::LerpUnclamped(a.right, c.right, t).normalized(),
                         Vector3::LerpUnclamped(a.up, c.up, t).normalized()};
        };
        auto point = [&](const Frame& fr, float x) { return fr.position + fr.right * x + fr.up * lift; };
        // A solid line gets a period longer than the path, so the loop runs once. Dash 3 and gap 6
        // on a path of 20 start at 0, 9 and 18, the last clipped to 2.
        float period = m.dashLength > 0 ? m.dashLength + std::max(m.gapLength, 0.f) : total + 1;
        float dash = m.dashLength > 0 ? m.dashLength : total;
        for (float start = std::max(m.startOffset, 0.f); start < total; start += period) {
            float end = std::min(start + dash, total);
            // Cutting at the path points inside a dash makes it bend where the surface bends: with
            // points at 0, 2 and 4, a dash from 1 to 5 is cut at 1, 2, 4 and 5.
            std::vector<float> cuts{start};
            for (float si : s)
                if (si > start && si < end) cuts.push_back(si);
            cuts.push_back(end);
            for (size_t j = 0; j + 1 < cuts.size(); ++j) {
                if (cuts[j + 1] - cuts[j] < 1e-4f) continue;
                Frame fa = frameAt(cuts[j]);
                Frame fb = frameAt(cuts[j + 1]);
                b.AddQuad(point(fa, left), point(fb, left), point(fb, right), point(fa, right));
            }
            if (period > total) break;
        }
    }
}

Mesh StripBuilder::Build(const std::vector<Vector3>& path, const StripProfile& profile,
                         const std::vector<LaneMarking>& markings) {
    MeshBuilder b;
    Add(b, path, profile, markings);
    return b.Build();
}

std::vector<Vector3> StripBuilder::SampleBezier(const std::vector<Vector3>& cp, int samplesPerCurve) {
    std::vector<Vector3> out;
    if (cp.size() < 4) return cp;
    samplesPerCurve = std::max(samplesPerCurve, 1);
    // Neighbouring curves share an end point, so 7 control points make 2 curves; leftover points
    // that complete no curve are ignored.
    size_t curves = (cp.size() - 1) / 3;
    for (size_t c = 0; c < curves; ++c) {
        const Vector3 &p0 = cp[3 * c], &p1 = cp[3 * c + 1], &p2 = cp[3 * c + 2], &p3 = cp[3 * c + 3];
        // Later curves skip t = 0, which would repeat the previous curve's last point and leave a
        // zero-length segment.
        for (int i = (c == 0 ? 0 : 1); i <= samplesPerCurve; ++i) {
            float t = float(i) / float(samplesPerCurve), u = 1 - t;
            out.push_back(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
        }
    }
    return out;
}

} // namespace engine
