#pragma once

namespace drift {

// Makes every game component type known to templates and scene files. Called once at start-up
// (and by tests that load real content).
void RegisterGameComponents();

} // namespace drift
