#pragma once

namespace drift {

// Makes the design-data hub known to templates and scene files.
void RegisterDesignDataComponents();

} // namespace drift
