#pragma once

namespace drift {

// Makes the race's component types (road spline, road-piece holder) known to templates and scene files.
void RegisterRaceComponents();

} // namespace drift
