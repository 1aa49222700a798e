#include "game/app/states/ScreenCover.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"

namespace drift {

void ScreenCover::OnEnable() {
    if (!Drawn()) return;
    // Only the cameras of the screen being covered: those that come under the cover (the next
    // scene's) draw as usual, so their meshes reach the GPU while the road is built instead of all
    // in the frame the cover goes.
    for (engine::Camera* cam : engine::Camera::allCameras()) {
        // Kept enabled, so Camera::main and screen-point conversions still answer under the cover.
        m_cameras.push_back({engine::Ref<engine::Camera>(cam), cam->cullingMask, cam->clearFlags});
        cam->cullingMask = 0;
        cam->clearFlags = engine::CameraClearFlags::Nothing;
    }
    HoldCanvases();
}

void ScreenCover::LateUpdate() {
    if (Drawn()) HoldCanvases();
}

void ScreenCover::OnDisable() { ReleaseAll(); }

bool ScreenCover::Drawn() const {
    // Without a GPU nothing is drawn to save, and layout and visibility stay exactly as they were.
    if (!engine::RenderSystem::Get().backend()) return false;
    const engine::Canvas* own = gameObject()->GetComponent<engine::Canvas>();
    return own && own->isActiveAndEnabled();
}

void ScreenCover::HoldCanvases() {
    const engine::Canvas* own = gameObject()->GetComponent<engine::Canvas>();
    engine::Canvas::RootCanvasesInOrder(m_scratch);
    for (engine::Canvas* canvas : m_scratch) {
        if (canvas == own) break;
        m_canvases.emplace_back(canvas);
        canvas->setEnabled(false);
    }
}

void ScreenCover::ReleaseAll() {
    for (auto& ref : m_canvases)
        if (engine::Canvas* canvas = ref.get()) canvas->setEnabled(true);
    m_canvases.clear();
    for (auto& h : m_cameras)
        if (engine::Camera* cam = h.camera.get()) {
            cam->cullingMask = h.cullingMask;
            cam->clearFlags = h.clearFlags;
        }
    m_cameras.clear();
}

void ScreenCover::Register() { engine::ComponentRegistry::Get().Add<ScreenCover>("ScreenCover"); }

} // namespace drift
