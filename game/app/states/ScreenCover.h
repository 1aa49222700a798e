#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace engine {
class Canvas;
}

namespace drift {

// Sits on a canvas that paints every pixel of the screen opaque (the loading screen). While its
// object is active the screen it covers is not drawn: the cameras that were up when it came draw
// nothing, and every root canvas drawn before it (the next scene's too) is switched off; when it
// goes, each is given back as it was, the canvases in their drawing order. Only frames that are
// really drawn are affected.
class ScreenCover : public engine::Component {
public:
    static void Register();

    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    struct HeldCamera {
        engine::Ref<engine::Camera> camera;
        int cullingMask = -1;
        engine::CameraClearFlags clearFlags = engine::CameraClearFlags::Skybox;
    };
    bool Drawn() const;
    // Every frame: canvases made under the cover (the next scene's) are held as they come.
    void HoldCanvases();
    void ReleaseAll();

    std::vector<HeldCamera> m_cameras;
    std::vector<engine::Ref<engine::Canvas>> m_canvases; // in the order they were drawn
    std::vector<engine::Canvas*> m_scratch;
};

} // namespace drift
