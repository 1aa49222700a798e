#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
}

namespace drift {

class BezierSpline;

// The root of a road-piece template: its centre line, where the next piece attaches, and the ground
// footprint the track generator keeps other pieces out of. A template puts the centre line's first knot
// at the piece origin (heading +z) and its last knot at endPoint, and encloses the road surface plus a
// margin in the footprint rectangle.
class TrackPartHolder : public engine::Component {
public:
    static void Register();
    static constexpr float FAR_AWAY_DISTANCE = 1500.f;

    engine::Ref<engine::GameObject> startPoint;
    engine::Ref<engine::GameObject> endPoint;
    // Measured for the piece's length during generation.
    engine::Ref<BezierSpline> spline;
    // Joined into the race spline.
    engine::Ref<BezierSpline> centerSpline;
    // Opposite corners of the footprint, in the piece's local coordinates.
    engine::Vector3 bottomLeftBorder;
    engine::Vector3 topRightBorder;
    bool finishDecoration = false;

    // Footprint corners in world x-z, (BL.x, BL.z), (BL.x, TR.z), (TR.x, TR.z), (TR.x, BL.z). Computed on
    // the first call: a placed piece does not move.
    const std::array<engine::Vector2, 4>& GetBorderRectPoints();
    // Three segments in world x-z from endPoint: forward, left and right, FAR_AWAY_DISTANCE long, as
    // (start, end) pairs. Cached like the footprint.
    const std::array<engine::Vector2, 6>& GetFarAwayCheckSegments();

    // The placement a piece attached at `marker` takes: the marker's world position, and the rotation
    // of its frame as drawn, so a marker inside a mirrored piece turns the next piece the mirrored way.
    static void GetMarkerPlacement(const engine::Transform& marker, engine::Vector3& position,
                                   engine::Quaternion& rotation);

private:
    std::array<engine::Vector2, 4> borderRectPoints{};
    std::array<engine::Vector2, 6> endPointFarAwaySegments{};
    bool borderRectReady = false;
    bool farAwaySegmentsReady = false;
};

} // namespace drift
