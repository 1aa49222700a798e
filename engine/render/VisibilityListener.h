#pragma once

namespace engine {

// A component that wants to hear when its object's renderer enters or leaves every camera's view.
// Only listeners are told, and a run that draws nothing culls only the renderers they watch.
class VisibilityListener {
public:
    virtual void OnBecameVisible() = 0;
    virtual void OnBecameInvisible() = 0;

protected:
    ~VisibilityListener() = default;
};

} // namespace engine
