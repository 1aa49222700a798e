#pragma once

namespace drift {

// "RoadPreview": a developer scene that generates a track (number from DRIFT_PREVIEW_TRACK, default 1;
// the run's --seed decides the layout), builds its road, roadside objects and ambience without touching
// any save, and looks at it from behind the start (DRIFT_PREVIEW_VIEW=top: from high above; a number 0..1: from behind that spline parameter).
void RegisterRoadPreviewScene();

} // namespace drift
