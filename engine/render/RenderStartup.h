#pragma once

namespace engine {

class Application;

// Opens the SDL window (GL ES 3.0; SDL's offscreen driver when there is no display), installs
// the GL renderer and adds the RenderSystem to the application's systems. False, with the
// reason logged, when no window or context can be made.
bool StartDesktopRendering(Application& app, int width, int height);

// --headless: the RenderSystem runs without GL (culling and visibility on the CPU only).
void StartHeadlessRendering(Application& app);

// MeshRenderer, Camera, Light, ParticleSystem, SkidMarks and SceneRenderSettings, with their
// template fields.
void RegisterRenderComponents();

} // namespace engine
