#pragma once

namespace drift {

// Makes the cars folder's component types (player car, steering panel, hittables, pickups, camera rig
// and tyre effects) and its "FxPreview" scene known to templates and scene files.
void RegisterDrivingComponents();

} // namespace drift
