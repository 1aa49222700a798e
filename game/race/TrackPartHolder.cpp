/*
 * Turns a road piece's local footprint and end marker into world-space points for intersection
 * tests, and works out the placement for a piece attached at a marker. Both point sets are
 * computed on first request and kept in the component with a ready flag. Nothing here clears those
 * flags, so a piece must stand in its final place before either getter is called.
 */
#include "game/race/TrackPartHolder.h"

#include "engine/content/ComponentRegistry.h"
#include "game/race/BezierSpline.h"
#include "engine/core/Transform.h"
#include "game/util/GeomUtils.h"

namespace drift {

using engine::Vector3;

const std::array<engine::Vector2, 4>& TrackPartHolder::GetBorderRectPoints() {
    if (!borderRectReady) {
        const Vector3 bl = bottomLeftBorder, tr = topRightBorder;
        // The corners run around the rectangle, so neighbouring entries share an edge. With
        // bottomLeftBorder x -5, z -2 and topRightBorder x 5, z 40, the local x-z corners are
        // (-5,-2), (-5,40), (5,40), (5,-2).
        const Vector3 corners[4] = {{bl.x, bl.y, bl.z}, {bl.x, bl.y, tr.z}, {tr.x, tr.y, tr.z}, {tr.x, bl.y, bl.z}};
        const engine::Transform* t = transform();
        for (int i = 0; i < 4; ++i) borderRectPoints[static_cast<size_t>(i)] = GeomUtils::GetZXV2(t->TransformPoint(corners[i]));
        borderRectReady = true;
    }
    return borderRectPoints;
}

const std::array<engine::Vector2, 6>& TrackPartHolder::GetFarAwayCheckSegments() {
    if (!farAwaySegmentsReady) {
        // Without an end marker the piece looks out from its own origin.
        const engine::Transform* marker = endPoint ? endPoint->transform() : transform();
        const engine::Vector2 start = GeomUtils::GetZXV2(marker->position());
        // The offsets are in the marker's local space, so the three lines of sight turn with the
        // marker.
        const Vector3 ends[3] = {Vector3::forward() * FAR_AWAY_DISTANCE, Vector3::left() * FAR_AWAY_DISTANCE,
                                 Vector3::right() * FAR_AWAY_DISTANCE};
        // Pairs sit at 0-1, 2-3 and 4-5, all starting at the same point; k = 1 fills 2 and 3 with
        // the left segment.
        for (size_t k = 0; k < 3; ++k) {
            endPointFarAwaySegments[2 * k] = start;
            endPointFarAwaySegments[2 * k + 1] = GeomUtils::GetZXV2(marker->TransformPoint(ends[k]));
        }
        farAwaySegmentsReady = true;
    }
    return endPointFarAwaySegments;
}

void TrackPartHolder::GetMarkerPlacement(const engine::Transform& marker, Vector3& position,
                                         engine::Quaternion& rotation) {
    position = marker.position();
    const engine::Matrix4x4& m = marker.localToWorldMatrix();
    // A negative determinant means an odd number of mirrored axes: a scale of -1 on x alone gives
    // -1, while mirroring two axes gives +1 and keeps the plain rotation.
    if (m.determinant3x3() >= 0.f) {
        rotation = marker.rotation();
        return;
    }
    // World rotations ignore a parent's mirroring; the drawn frame does not.
    rotation = engine::Quaternion::LookRotation(m.MultiplyVector(Vector3::forward()).normalized(),
                                                m.MultiplyVector(Vector3::up()).normalized());
}

void TrackPartHolder::Register() {
    engine::ComponentRegistry::Get()
        .Add<TrackPartHolder>("TrackPartHolder")
        .Field("startPoint", &TrackPartHolder::startPoint)
        .Field("endPoint", &TrackPartHolder::endPoint)
        .Field("spline", &TrackPartHolder::spline)
        .Field("centerSpline", &TrackPartHolder::centerSpline)
        .Field("bottomLeftBorder", &TrackPartHolder::bottomLeftBorder)
        .Field("topRightBorder", &TrackPartHolder::topRightBorder)
        .Field("finishDecoration", &TrackPartHolder::finishDecoration);
}

} // namespace drift
