#pragma once

namespace drift {

// Makes the interface's component types (manager, panels, canvases, texts, loading screen) known to
// templates and scene files, with the methods their buttons bind to.
void RegisterInterfaceComponents();

} // namespace drift
