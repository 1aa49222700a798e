#pragma once

namespace drift {

// Makes the services' component types (the rewarded-video manager) known to templates and scene files.
void RegisterServiceComponents();

} // namespace drift
