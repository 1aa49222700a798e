#pragma once

namespace drift {

// Makes the driving component types (player car, steering panel, hittables, pickups and their helpers)
// known to templates and scene files.
void RegisterDrivingComponents();

} // namespace drift
