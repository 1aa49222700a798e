#pragma once
#include <functional>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "game/race/GeneratedTrackData.h"

namespace drift {

class BezierSpline;
class TrackPartHolder;

// Builds a race road from a track record: the pieces, chained end to start, and the race spline
// joined from their centre lines. The built pieces belong to the race scene.
class TrackBuilder {
public:
    // Creates the record's pieces in order, one per frame, the first at spawnFirstRoadMarker (the world
    // origin when unset), each next one at the previous piece's end; their holders are appended to
    // `built`, which must outlive the task. A piece without a usable template is logged and skipped.
    static engine::Task SpawnTrackParts(std::vector<GeneratedTrackData::TrackPartDataHolder> generatedTrack,
                                        engine::Ref<engine::GameObject> spawnFirstRoadMarker,
                                        std::vector<engine::Ref<TrackPartHolder>>& built);

    // Joins the centre lines of the pieces (finish-run pieces excepted) into one spline: every piece
    // after list position 0 drops its first knot, which is the previous piece's last. Points go through
    // each piece's placement (a mirrored piece gives a mirrored curve) into splineToUpdate's local
    // coordinates; modes are copied as they are.
    static void UpdateSplineFromTrackParts(BezierSpline& splineToUpdate, const std::vector<TrackPartHolder*>& partInstances,
                                           const std::function<BezierSpline*(TrackPartHolder&)>& splineGetter);
};

} // namespace drift
