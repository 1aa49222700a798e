#pragma once

namespace drift {

// Makes the framework's component types (the timer service) known to templates and scene files.
void RegisterFrameworkComponents();

} // namespace drift
