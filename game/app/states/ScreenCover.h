#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace engine {
class Canvas;
}

namespace drift {

// Sits on a canvas that paints every pixel of the screen opaque (the loading screen). While it is
// drawn the screen under it is not: every root canvas drawn before it (the next scene's too) is
// switched off, while a scene load is pending the cameras draw nothing, and once the next scene is
// in its cameras only prepare (upload) what they see. Each is given back as it was, the canvases in
// their drawing order when the cover goes. Only frames that are really drawn are affected.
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
    // From the first frame the cover is drawn in (its canvas may come up after this component).
    void Hold();
    void ReleaseCameras();
    void ReleasePreparing();

    std::vector<HeldCamera> m_cameras;
    std::vector<engine::Ref<engine::Camera>> m_preparing; // set to prepare only by this cover
    std::vector<engine::Ref<engine::Canvas>> m_canvases; // in the order they were drawn
    std::vector<engine::Canvas*> m_scratch;
};

} // namespace drift
