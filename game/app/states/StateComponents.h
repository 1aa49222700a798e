#pragma once

namespace drift {

// Makes the application's state machine (the states, their starter, the loading progress bar's base)
// known to templates and scene files.
void RegisterStateComponents();

} // namespace drift
