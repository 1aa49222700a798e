#pragma once

namespace drift {

// Makes the race folder's component types (road spline, road pieces, ambience, the race controller)
// and its "RoadPreview" scene known to templates and scene files.
void RegisterRaceComponents();

} // namespace drift
