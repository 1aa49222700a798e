#pragma once

namespace drift {

// Makes the camera rig, the follower and the tyre effect types known to templates and scenes, and
// registers the "FxPreview" scene that shows them.
void RegisterFxComponents();

} // namespace drift
