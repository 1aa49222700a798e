#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

namespace drift {

// How a knot keeps its two handles: untouched, on one line, or on one line at equal distances.
enum class BezierControlPointMode : int { Free = 0, Aligned = 1, Mirrored = 2 };

// The road's centre line: a piecewise cubic Bezier curve in the local coordinates of its object. Cars
// ride it by parameter t (0 at the start, 1 at the end). The distance queries are fixed-step marches
// along t; the driving model depends on their exact steps, so they are not "improved" to arc length.
// Queries answer in world coordinates and allocate nothing.
class BezierSpline : public engine::Component {
public:
    static void Register();
    // Point 3k is knot k; 3k+1 and 3k+2 are the handles of curve k. Length 3 * CurveCount() + 1.
    std::vector<engine::Vector3> points{{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    // One per knot; mode k governs knot 3k and the handles beside it.
    std::vector<BezierControlPointMode> modes{BezierControlPointMode::Free, BezierControlPointMode::Free};
    // Closed curve: the last knot coincides with the first.
    bool loop = false;

    bool Loop() const { return loop; }
    void SetLoop(bool value);
    int ControlPointCount() const { return static_cast<int>(points.size()); }
    int CurveCount() const { return (static_cast<int>(points.size()) - 1) / 3; }

    // t below 0 gives the first knot, t of 1 or more the last.
    engine::Vector3 GetPoint(float t) const;
    // The derivative taken to world as a point minus the object's position: rotation and scale apply.
    engine::Vector3 GetVelocity(float t) const;
    engine::Vector3 GetDirection(float t) const;

    // The sample t = 0, dt, 2dt, ... (below 1) whose point is nearest; ties keep the earliest sample.
    // Skips curves that provably cannot hold a nearer sample, so it answers exactly as
    // GetNearestTBySampling does.
    float GetNearestT(engine::Vector3 targetPoint, float dt) const;
    // The same answer by evaluating every sample in order (the reference for GetNearestT).
    float GetNearestTBySampling(engine::Vector3 targetPoint, float dt) const;
    // Whole steps of `precision` walked from currentT until about deltaDist is covered (negative
    // distances walk backwards); 0 outside 0..1 or for a zero distance.
    float GetDTByDist(float currentT, float deltaDist, float precision) const;
    // The parameter reached after about deltaDistance from startT, clamped to 0..1; dt 0 means 0.0005.
    float GetTByDistance(float startT, float deltaDistance, float dt) const;
    // Sum of about 50 chords of equal parameter width.
    float GetLength() const;

    engine::Vector3 GetControlPoint(int index) const { return points[static_cast<size_t>(index)]; }
    BezierControlPointMode GetControlPointMode(int index) const { return modes[static_cast<size_t>((index + 1) / 3)]; }

    // Stored as given: modes are not enforced and loop is not touched.
    void SetPointsAndModes(std::vector<engine::Vector3> newPoints, std::vector<BezierControlPointMode> newModes);
    std::vector<engine::Vector3> GetAllPoints() const { return points; }
    std::vector<BezierControlPointMode> GetAllModes() const { return modes; }

    // Authoring operations. Moving a knot carries its handles along; modes are enforced after each edit.
    void SetControlPoint(int index, engine::Vector3 point);
    void SetControlPointMode(int index, BezierControlPointMode mode);
    void EnforceMode(int index);
    void AddCurve();
    void SetAllPointsModes(BezierControlPointMode mode);
    void Reset();

    // A downward ray query: origin, direction, maximum distance -> hit point, if any.
    using GroundRaycast =
        std::function<std::optional<engine::Vector3>(engine::Vector3 origin, engine::Vector3 direction, float maxDistance)>;
    // Drops every point onto the ground below it (rays from 50 above, 200 long, against every layer,
    // triggers excepted); points over nothing stay.
    void AdjustHeight();
    // The same with another ray query.
    void AdjustHeight(const GroundRaycast& raycast);

private:
    engine::Vector3 PointAt(const engine::Matrix4x4& localToWorld, float t) const;
    // What GetNearestT keeps between calls for one step size and one world placement of the points:
    // the world point of every sample, where each curve's run of samples begins, and each curve's padded
    // world box. Rebuilt when the step, the placement or any point changes (compared bit for bit).
    struct NearestTCache {
        float dt = -1.f;
        engine::Matrix4x4 localToWorld;
        std::vector<engine::Vector3> points;
        std::vector<engine::Vector3> samples;
        std::vector<float> sampleT;
        std::vector<long> start; // curve k's samples are [start[k], start[k + 1])
        std::vector<engine::Vector3> lo, hi;
        bool usable = false; // false: a bound is NaN, nothing to order by
        std::vector<float> bound; // per query, kept to allocate nothing
    };
    NearestTCache& NearestCache(const engine::Matrix4x4& localToWorld, float dt) const;
    mutable NearestTCache m_nearest;
};

} // namespace drift
