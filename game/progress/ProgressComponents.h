#pragma once

namespace drift {

// Makes the progress folder's component types (the platform game services manager) known to templates and scene files.
void RegisterProgressComponents();

} // namespace drift
