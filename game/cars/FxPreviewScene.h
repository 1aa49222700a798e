#pragma once

namespace drift {

// "FxPreview": a stand-in car drifting along a winding road, followed by the race camera rig,
// with tyre smoke and skid marks (`driftrails --scene FxPreview`).
void BuildFxPreviewScene();
void RegisterFxPreviewScene();

} // namespace drift
