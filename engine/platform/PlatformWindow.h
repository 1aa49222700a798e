#pragma once
#include <string>

namespace engine {

// The seam between the frame loop and a real window (SDL in the render layer). Headless runs
// have none.
class PlatformWindow {
public:
    virtual ~PlatformWindow() = default;
    // Feeds Input with this frame's events; false once the user closed the window.
    virtual bool PollEvents() = 0;
    virtual void Present() = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool hasFocus() const { return true; }
};

// A system the loop drives besides the objects (physics, rendering, UI events).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeforeUpdate() {}        // after input, before the fixed steps
    virtual void FixedStep(float /*dt*/) {} // after FixedUpdate of the components
    virtual void Render() {}              // after LateUpdate
    virtual void EndOfFrame() {}          // after the destroy queue
};

} // namespace engine
