#pragma once

namespace engine {

// The 3D half of the engine's sandbox: ground, a road strip with kerbs and markings, a row of lit
// and fogged boxes in several colours, a mirrored object beside its original, a ball, props, a
// smoke puff, a curved skid trail, and a second camera drawing a turntable into a render target
// (shown in a corner through the UI toolkit).
struct RenderSandboxOptions {
    // Extra rows of props along the road, for measuring heavier scenes (~2.6k triangles a row).
    int propRows = 0;
    // Show the render target in the top-right corner (the sandbox scene's own overlay shows it instead).
    bool showRenderTarget = true;
};

// Builds into the current scene. The objects the checks look for are named "Ball",
// "Box0".."Box9" (near to far), "Mirrored", "ShowroomCamera" and "Main Camera".
void BuildRenderSandbox(const RenderSandboxOptions& options = {});

// Registers the scene "RenderSandbox" (SceneManager) built by BuildRenderSandbox().
void RegisterRenderSandboxScene();

} // namespace engine
