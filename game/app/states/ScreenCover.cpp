#include "game/app/states/ScreenCover.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"

namespace drift {

void ScreenCover::OnEnable() { Hold(); }

void ScreenCover::LateUpdate() { Hold(); }

void ScreenCover::OnDisable() {
    ReleaseCameras();
    ReleasePreparing();
    for (auto& ref : m_canvases)
        if (engine::Canvas* canvas = ref.get()) canvas->setEnabled(true);
    m_canvases.clear();
}

void ScreenCover::Hold() {
    // Without a GPU nothing is drawn to save, and layout and visibility stay exactly as they were.
    if (!engine::RenderSystem::Get().backend()) return;
    const engine::Canvas* own = gameObject()->GetComponent<engine::Canvas>();
    engine::Canvas::RootCanvasesInOrder(m_scratch);
    const auto ownAt = std::find(m_scratch.begin(), m_scratch.end(), own);
    if (!own || ownAt == m_scratch.end()) return; // the cover is not drawn (yet)

    // The cameras rest while the scene they show is on its way out. Once the next scene is in, its
    // cameras prepare what they see without drawing it, so its meshes reach the GPU while its road
    // is built instead of all in the frame the cover goes, and no frame pays for pixels under it.
    if (engine::SceneManager::isLoading()) {
        for (engine::Camera* cam : engine::Camera::allCameras()) {
            const bool held = std::any_of(m_cameras.begin(), m_cameras.end(),
                                          [cam](const HeldCamera& h) { return h.camera.get() == cam; });
            if (held) continue;
            // Kept enabled, so Camera::main and screen-point conversions still answer under the cover.
            m_cameras.push_back({engine::Ref<engine::Camera>(cam), cam->cullingMask, cam->clearFlags});
            cam->cullingMask = 0;
            cam->clearFlags = engine::CameraClearFlags::Nothing;
        }
    } else {
        ReleaseCameras();
        for (engine::Camera* cam : engine::Camera::allCameras()) {
            if (cam->prepareOnly) continue;
            cam->prepareOnly = true;
            m_preparing.emplace_back(cam);
        }
    }
    // Every frame: canvases made under the cover (the next scene's) are held as they come.
    for (auto it = m_scratch.begin(); it != ownAt; ++it) {
        m_canvases.emplace_back(*it);
        (*it)->setEnabled(false);
    }
}

void ScreenCover::ReleaseCameras() {
    for (auto& h : m_cameras)
        if (engine::Camera* cam = h.camera.get()) {
            cam->cullingMask = h.cullingMask;
            cam->clearFlags = h.clearFlags;
        }
    m_cameras.clear();
}

void ScreenCover::ReleasePreparing() {
    for (auto& ref : m_preparing)
        if (engine::Camera* cam = ref.get()) cam->prepareOnly = false;
    m_preparing.clear();
}

void ScreenCover::Register() { engine::ComponentRegistry::Get().Add<ScreenCover>("ScreenCover"); }

} // namespace drift
