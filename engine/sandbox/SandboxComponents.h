#pragma once

namespace engine {

// Registers the sandbox scene's components (SandboxSet, Shuttle, TriggerCounter, SandboxOverlay)
// and the overlay's bindable methods, so assets/Scenes/Sandbox.scene.json can be loaded. Needs the
// physics, render and UI registrations too. Safe to call again.
void RegisterSandboxComponents();

} // namespace engine
