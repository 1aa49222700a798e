/*
 * Evaluates and edits a chain of cubic curves that share their end knots. Each query turns the
 * spline's parameter into a curve and a local t through CurveStart, evaluates there in local
 * coordinates, and takes the result to world. The nearest-point search keeps its samples and boxes
 * in m_nearest, which const queries rewrite, so two threads must not search one spline at once.
 * The editing methods move points first and then call EnforceMode, which realigns the handle
 * opposite the edited one.
 */
#include "game/race/BezierSpline.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "game/race/Bezier.h"

namespace drift {

using engine::Matrix4x4;
using engine::Vector3;

namespace {

float Clamp01(float t) {
    if (!(t > 0.f)) return 0.f; // NaN too
    return t > 1.f ? 1.f : t;
}

// Maps a spline parameter to the first point of its curve and the curve's local t.
int CurveStart(float& t, int pointCount) {
    // The end is answered apart, because scaling 1 would name a curve past the last. With 7 points
    // it gives index 3 and local t 1, which is the last knot.
    if (t >= 1.f) {
        t = 1.f;
        return pointCount - 4;
    }
    // With 7 points there are 2 curves: t = 0.75 scales to 1.5, which is curve 1 at local t 0.5,
    // starting at point 3.
    int curves = (pointCount - 1) / 3;
    t = Clamp01(t) * static_cast<float>(curves);
    // The cap keeps the four points read from this index inside the array, whatever the product
    // comes to.
    int i = std::min(static_cast<int>(t), curves - 1);
    t -= static_cast<float>(i);
    return i * 3;
}

// The curve a sample parameter below 1 falls in, exactly as CurveStart decides it.
int CurveOfSample(float t, int curves) {
    // Has to round just as CurveStart does. The cache files a sample under this curve and bounds
    // it by this curve's box, so a disagreement could make GetNearestT skip the sample it is
    // looking for.
    return std::min(static_cast<int>(Clamp01(t) * static_cast<float>(curves)), curves - 1);
}

} // namespace

Vector3 BezierSpline::PointAt(const Matrix4x4& localToWorld, float t) const {
    // Fewer than four points make no curve: the first point, or the local origin when there is
    // none, stands for the whole spline.
    if (points.size() < 4) return localToWorld.MultiplyPoint3x4(points.empty() ? Vector3{} : points[0]);
    // CurveStart also rewrites this copy of t to the curve's local parameter, so it has to run
    // before the evaluation.
    size_t i = static_cast<size_t>(CurveStart(t, static_cast<int>(points.size())));
    return localToWorld.MultiplyPoint3x4(Bezier::GetPoint(points[i], points[i + 1], points[i + 2], points[i + 3], t));
}

Vector3 BezierSpline::GetPoint(float t) const { return PointAt(transform()->localToWorldMatrix(), t); }

Vector3 BezierSpline::GetVelocity(float t) const {
    const engine::Transform* tr = transform();
    if (points.size() < 4) return {};
    size_t i = static_cast<size_t>(CurveStart(t, static_cast<int>(points.size())));
    Vector3 d = Bezier::GetFirstDerivative(points[i], points[i + 1], points[i + 2], points[i + 3], t);
    // The slope is per unit of the curve's local t: with 4 curves it is a quarter of the change
    // per unit of the whole parameter. GetDirection normalizes, so this does not matter there.
    return tr->TransformPoint(d) - tr->position();
}

Vector3 BezierSpline::GetDirection(float t) const { return GetVelocity(t).normalized(); }

float BezierSpline::GetNearestTBySampling(Vector3 targetPoint, float dt) const {
    // A negative or NaN step becomes 0, and the walk then stops after the sample at 0.
    dt = Clamp01(dt);
    const Matrix4x4& m = transform()->localToWorldMatrix();
    float best = 0.f;
    float bestSq = FLT_MAX;
    float t = 0.f;
    // The sample at 0 is taken before any test, so there is always an answer. A step of 0.25 tries
    // 0, 0.25, 0.5 and 0.75; the end at 1 is not a candidate.
    do {
        float sq = (PointAt(m, t) - targetPoint).sqrMagnitude();
        if (sq < bestSq) {
            best = t;
            bestSq = sq;
        }
        if (t + dt == t) break; // a step too small to move would never reach 1
        t += dt;
    } while (t < 1.f);
    return best;
}

BezierSpline::NearestTCache& BezierSpline::NearestCache(const Matrix4x4& m, float dt) const {
    NearestTCache& c = m_nearest;
    // The sizes are compared before the points, since the second memcmp reads points.size()
    // entries from both arrays. Comparing bits also lets a NaN match itself, which a float
    // comparison would treat as a change on every call.
    if (c.dt == dt && std::memcmp(&c.localToWorld, &m, sizeof m) == 0 && c.points.size() == points.size() &&
        std::memcmp(c.points.data(), points.data(), points.size() * sizeof(Vector3)) == 0)
        return c;
    // Relies on GetNearestT having checked for a positive step, at least four points and at least
    // two curves.
    const int curves = CurveCount();
    c.dt = dt;
    c.localToWorld = m;
    c.points = points;
    c.samples.clear();
    c.sampleT.clear();
    c.start.assign(static_cast<size_t>(curves) + 1, 0);
    // The samples are the same repeated float additions as the full walk, evaluated the same way, so a
    // stored sample is the very point the walk would compute.
    int filled = 0;
    float t = 0.f;
    for (;;) {
        int k = CurveOfSample(t, curves);
        // Writes the start of each curve up to k, so a curve that the step jumps over gets an
        // empty run. With 4 curves and a step of 0.5 the samples fall in curves 0 and 2, and start
        // ends up as 0, 1, 1, 2, 2.
        for (; filled <= k; ++filled) c.start[static_cast<size_t>(filled)] = static_cast<long>(c.samples.size());
        c.samples.push_back(PointAt(m, t));
        c.sampleT.push_back(t);
        if (t + dt == t) break; // a step too small to move would never reach 1
        t += dt;
        // The same end test as in GetNearestTBySampling; a different one would add or lose a
        // sample.
        if (!(t < 1.f)) break;
    }
    // Curves after the last sample get empty runs, and the extra last entry closes the final
    // curve's run.
    for (; filled <= curves; ++filled) c.start[static_cast<size_t>(filled)] = static_cast<long>(c.samples.size());

    // The largest entries of the rotation and scale part and of the translation; the pad below
    // grows with them.
    float matMax = 0.f, transMax = 0.f;
    for (int col = 0; col < 3; ++col) {
        for (int r = 0; r < 3; ++r) matMax = std::max(matMax, std::fabs(m.m[col][r]));
        transMax = std::max(transMax, std::fabs(m.m[3][col]));
    }
    c.lo.assign(static_cast<size_t>(curves), Vector3{});
    c.hi.assign(static_cast<size_t>(curves), Vector3{});
    c.bound.assign(static_cast<size_t>(curves), 0.f);
    c.usable = true;
    for (int k = 0; k < curves; ++k) {
        Vector3 lo{FLT_MAX, FLT_MAX, FLT_MAX}, hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
        float localMax = 0.f;
        // Curve k uses points 3k to 3k + 3, so neighbouring boxes share a knot.
        for (int j = 0; j < 4; ++j) {
            Vector3 p = points[static_cast<size_t>(k * 3 + j)];
            Vector3 w = m.MultiplyPoint3x4(p);
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::min(lo[a], w[a]);
                hi[a] = std::max(hi[a], w[a]);
                localMax = std::max(localMax, std::fabs(p[a]));
            }
        }
        // A curve lies in the hull of its control points, and the world placement keeps that; the pad
        // covers the rounding of evaluating a sample (a few ulps of the magnitudes involved) many times over.
        float pad = 1e-4f * (1.f + transMax + 3.f * matMax * localMax);
        for (int a = 0; a < 3; ++a) {
            lo[a] -= pad;
            hi[a] += pad;
            if (std::isnan(lo[a]) || std::isnan(hi[a])) c.usable = false;
        }
        c.lo[static_cast<size_t>(k)] = lo;
        c.hi[static_cast<size_t>(k)] = hi;
    }
    return c;
}

float BezierSpline::GetNearestT(Vector3 targetPoint, float dt) const {
    dt = Clamp01(dt);
    const int curves = CurveCount();
    // With a single curve there is nothing to skip, and a step of 0 yields one sample, so the
    // plain walk answers these cases.
    if (!(dt > 0.f) || points.size() < 4 || curves < 2) return GetNearestTBySampling(targetPoint, dt);
    NearestTCache& c = NearestCache(transform()->localToWorldMatrix(), dt);
    if (!c.usable) return GetNearestTBySampling(targetPoint, dt);

    // A lower bound of the squared distance from the target to any sample of each curve; the curve with
    // the smallest is walked first, so the best distance is near its final value before the others are
    // looked at.
    float* bound = c.bound.data();
    int first = 0;
    for (int k = 0; k < curves; ++k) {
        const Vector3& lo = c.lo[static_cast<size_t>(k)];
        const Vector3& hi = c.hi[static_cast<size_t>(k)];
        float sq = 0.f;
        for (int a = 0; a < 3; ++a) {
            // Distance to the box along one axis, 0 between its sides. With lo 2, hi 5 and a
            // target at 7 the candidates are -5, 0 and 2, so d is 2.
            float d = std::max({lo[a] - targetPoint[a], 0.f, targetPoint[a] - hi[a]});
            sq += d * d;
        }
        // Shrunk a little so that rounding in the sum cannot lift the bound above the distance of
        // a real sample.
        bound[k] = sq * (1.f - 1e-5f);
        // A NaN target ends up here; the plain walk then gives the answer, so both methods still
        // agree.
        if (std::isnan(bound[k])) return GetNearestTBySampling(targetPoint, dt);
        if (bound[k] < bound[first]) first = k;
    }

    // Samples compare as (squared distance, sample number): "strictly nearer, ties keep the earliest"
    // in any visiting order. A curve whose bound exceeds the best distance cannot hold a nearer or tying
    // sample.
    long bestIndex = LONG_MAX;
    float bestSq = FLT_MAX;
    auto walk = [&](int k) {
        for (long i = c.start[static_cast<size_t>(k)]; i < c.start[static_cast<size_t>(k) + 1]; ++i) {
            float sq = (c.samples[static_cast<size_t>(i)] - targetPoint).sqrMagnitude();
            if (sq < bestSq || (sq == bestSq && i < bestIndex)) {
                bestSq = sq;
                bestIndex = i;
            }
        }
    };
    walk(first);
    // bestSq falls as curves are walked, so later curves are skipped more readily.
    for (int k = 0; k < curves; ++k)
        if (k != first && !(bound[k] > bestSq)) walk(k);
    // No sample was accepted, as when the distances are NaN; 0 is what the plain walk returns then
    // too.
    return bestIndex == LONG_MAX ? 0.f : c.sampleT[static_cast<size_t>(bestIndex)];
}

float BezierSpline::GetDTByDist(float currentT, float deltaDist, float precision) const {
    // The result is a change to add to currentT, so it carries the direction in its sign.
    float step = deltaDist < 0.f && precision > 0.f ? -precision : precision;
    float result = 0.f;
    if (std::fabs(deltaDist) <= 0.f || currentT >= 1.f || currentT < 0.f) return 0.f;
    const Matrix4x4& m = transform()->localToWorldMatrix();
    const float target = std::fabs(deltaDist);
    Vector3 prev = PointAt(m, currentT);
    float walked = 0.f;
    float t = currentT;
    do {
        if (t + step == t) break; // a step too small to move would never end
        t += step;
        Vector3 p = PointAt(m, t);
        // Chords are added until they reach the target, and the last step counts whole: at 0.4 per
        // step a distance of 1 takes three steps. A step across an end counts whole too, so
        // currentT plus the result can pass 0 or 1 by up to one step.
        walked += (p - prev).magnitude();
        result += step;
        prev = p;
    } while (walked < target && t < 1.f && t >= 0.f);
    return result;
}

float BezierSpline::GetTByDistance(float startT, float deltaDistance, float dt) const {
    if (dt == 0.f) dt = 0.0005f;
    // The direction comes from deltaDistance alone; the sign of dt is dropped.
    float step = std::fabs(dt) * (deltaDistance >= 0.f ? 1.f : -1.f);
    const Matrix4x4& m = transform()->localToWorldMatrix();
    const float target = std::fabs(deltaDistance);
    float t = startT;
    float walked = 0.f;
    // A start outside 0..1 skips the loop and is only clamped.
    while (t >= 0.f && t <= 1.f) {
        float next = t + step;
        if (next == t) break;
        walked += (PointAt(m, next) - PointAt(m, t)).magnitude();
        t = next;
        // Tested after the step, so even a distance of 0 moves one step forward.
        if (std::fabs(walked) >= target) break;
    }
    return Clamp01(t);
}

float BezierSpline::GetLength() const {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    Vector3 prev = PointAt(m, 0.f);
    float length = 0.f;
    float t = 0.f;
    do {
        // The last step may pass 1, but PointAt clamps it to the last knot, so the final chord
        // still reaches the end.
        t += 0.02f;
        Vector3 p = PointAt(m, t);
        length += (p - prev).magnitude();
        prev = p;
    } while (t < 1.f);
    return length;
}

void BezierSpline::SetPointsAndModes(std::vector<Vector3> newPoints, std::vector<BezierControlPointMode> newModes) {
    // The caller owes matching sizes: n curves take 3n + 1 points and n + 1 modes, and the edit
    // methods index both arrays on that basis.
    points = std::move(newPoints);
    modes = std::move(newModes);
}

void BezierSpline::SetLoop(bool value) {
    loop = value;
    if (value) {
        modes.back() = modes.front();
        // Moves the first knot nowhere, but with loop already set this copies it onto the last
        // knot and enforces the shared mode.
        SetControlPoint(0, points[0]);
    }
}

void BezierSpline::SetControlPoint(int index, Vector3 point) {
    const int last = ControlPointCount() - 1;
    auto at = [this](int i) -> Vector3& { return points[static_cast<size_t>(i)]; };
    if (index % 3 == 0) {
        // Taken before the knot is overwritten, as the handles have to move by the same amount.
        Vector3 delta = point - at(index);
        if (loop) {
            // On a loop the first knot's handles are point 1 and the last but one. With 7 points,
            // moving knot 0 shifts points 1 and 5 and copies the knot to point 6.
            if (index == 0) {
                at(1) += delta;
                at(last - 1) += delta;
                at(last) = point;
            } else if (index == last) {
                at(0) = point;
                at(1) += delta;
                at(index - 1) += delta;
            } else {
                at(index - 1) += delta;
                at(index + 1) += delta;
            }
        } else {
            // The end knots of an open spline have one handle each.
            if (index > 0) at(index - 1) += delta;
            if (index + 1 <= last) at(index + 1) += delta;
        }
    }
    at(index) = point;
    EnforceMode(index);
}

void BezierSpline::SetControlPointMode(int index, BezierControlPointMode mode) {
    // Maps a handle to the knot it belongs to: points 2, 3 and 4 all give knot 1.
    int m = (index + 1) / 3;
    modes[static_cast<size_t>(m)] = mode;
    // The first and last knots of a loop are one place, so their modes must stay equal.
    if (loop) {
        if (m == 0)
            modes.back() = mode;
        else if (m == static_cast<int>(modes.size()) - 1)
            modes.front() = mode;
    }
    EnforceMode(index);
}

void BezierSpline::EnforceMode(int index) {
    int m = (index + 1) / 3;
    BezierControlPointMode mode = modes[static_cast<size_t>(m)];
    // An end knot of an open spline has no second handle to line up.
    if (mode == BezierControlPointMode::Free || (!loop && (m == 0 || m == static_cast<int>(modes.size()) - 1)))
        return;
    const int count = ControlPointCount();
    int middle = m * 3;
    int fixed, enforced;
    // The handle just edited stays and the opposite one follows it; for the knot itself the handle
    // before it stays.
    if (index <= middle) {
        fixed = middle - 1;
        // Wrapping lands on count - 2, because count - 1 is the last knot, not a handle.
        if (fixed < 0) fixed = count - 2;
        enforced = middle + 1;
        if (enforced >= count) enforced = 1;
    } else {
        fixed = middle + 1;
        if (fixed >= count) fixed = 1;
        enforced = middle - 1;
        if (enforced < 0) enforced = count - 2;
    }
    // On one axis, with the knot at 3 and the fixed handle at 2, Mirrored puts the other handle at
    // 4. Aligned keeps that handle's own distance, so one that was 2.5 away goes to 5.5.
    Vector3 mid = points[static_cast<size_t>(middle)];
    Vector3 tangent = mid - points[static_cast<size_t>(fixed)];
    if (mode == BezierControlPointMode::Aligned)
        tangent = tangent.normalized() * Vector3::Distance(mid, points[static_cast<size_t>(enforced)]);
    points[static_cast<size_t>(enforced)] = mid + tangent;
}

void BezierSpline::AddCurve() {
    Vector3 point = points.back();
    for (int i = 0; i < 3; ++i) {
        point.x += 1.f;
        points.push_back(point);
    }
    modes.push_back(modes.back());
    // This is the former last knot, point 3 when 4 points became 7. Its old handle stays and the
    // new curve's first handle is lined up with it.
    EnforceMode(ControlPointCount() - 4);
    // The new end is snapped back onto the first knot; EnforceMode then keeps the handle before
    // the seam and adjusts point 1.
    if (loop) {
        points.back() = points.front();
        modes.back() = modes.front();
        EnforceMode(0);
    }
}

void BezierSpline::SetAllPointsModes(BezierControlPointMode mode) {
    // Each inner knot is visited through its earlier handle first, so that handle keeps its place
    // and the later one is adjusted.
    for (int i = 0; i < ControlPointCount(); ++i) SetControlPointMode(i, mode);
}

void BezierSpline::Reset() {
    points = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    modes = {BezierControlPointMode::Free, BezierControlPointMode::Free};
}

void BezierSpline::AdjustHeight() {
    AdjustHeight([](Vector3 origin, Vector3 direction, float maxDistance) -> std::optional<Vector3> {
        engine::RaycastHit hit;
        if (!engine::Physics::Raycast(origin, direction, maxDistance, engine::Physics::AllLayers, hit)) return std::nullopt;
        return hit.point;
    });
}

void BezierSpline::AdjustHeight(const GroundRaycast& raycast) {
    if (!raycast) return;
    const engine::Transform* tr = transform();
    // Knots and handles are dropped one by one and only their local y changes; modes are not
    // enforced afterwards.
    for (Vector3& p : points) {
        Vector3 world = tr->TransformPoint(p);
        if (auto hit = raycast(world + Vector3::up() * 50.f, Vector3::down(), 200.f)) p.y = tr->InverseTransformPoint(*hit).y;
    }
}

void BezierSpline::Register() {
    engine::ComponentRegistry::Get()
        .Add<BezierSpline>("BezierSpline")
        .Field("points", &BezierSpline::points)
        .Field("modes", &BezierSpline::modes)
        .Field("loop", &BezierSpline::loop);
}

} // namespace drift
