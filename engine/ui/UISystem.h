#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/platform/PlatformWindow.h"
#include "engine/render/GpuResource.h"
#include "engine/render/OverlayPass.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIMesh.h"

namespace engine {

class Canvas;
class GameObject;
class Graphic;
class Transform;
class UIAtlas;

// Runs the UI: in BeforeUpdate it brings the active canvases up to date (laying out only what
// changed, see Canvas::MarkDirty) and routes the pointer (touch 0) to the top-most raycast
// target; in Render it hands the canvases to the render backend, which draws them over the 3D
// frame. With rendering disabled (headless runs, and until main enables it), or no backend yet, it
// draws nothing, while layout, text measurement and pointer routing still work.
// main: RegisterUIComponents(); UISystem ui; ui.SetRenderingEnabled(!headless);
//       Application::Get().AddSystem(&ui) after the 3D renderer's system, so it draws on top.
class UISystem : public EngineSystem {
public:
    UISystem();
    ~UISystem() override;
    UISystem(const UISystem&) = delete;
    UISystem& operator=(const UISystem&) = delete;

    // The most recently made live UISystem, or null.
    static UISystem* Current();
    // Whether the pointer is over a raycast target of the current UISystem this frame; the
    // steering panel asks so a press on a button does not also steer.
    static bool IsPointerOverUI();

    void SetRenderingEnabled(bool enabled) { m_rendering = enabled; }
    bool renderingEnabled() const { return m_rendering; }
    // The framebuffer drawn into (0, the window, unless told otherwise).
    void SetTargetFramebuffer(unsigned fbo) { m_framebuffer = fbo; }
    // Drops the GPU copy of the glyph atlas (made again at the next draw); call while the GL
    // context is still current.
    void ReleaseGraphics();

    // Pointer travel in pixels before a press becomes a drag.
    float dragThreshold = 10.f;

    // The object of the top-most raycast target under a screen point (pixels), or null.
    GameObject* Raycast(Vector2 screenPoint);
    bool pointerOverUI();
    // Whether the press in progress began over a raycast target.
    bool pressStartedOverUI() const { return m_pressActive && m_pressOverUI; }

    // Lays out the canvases whose layout changed, now (also done before routing and drawing).
    void UpdateLayout();
    // This frame's UI geometry, built without GL (the renderer draws exactly this).
    const UIMesh& BuildMesh();

    void BeforeUpdate() override;
    void Render() override;
    void EndOfFrame() override;

private:
    // Brings every root canvas up to date: reads again the trees whose shape changed, lays out the
    // ones something layout reads changed in, and works out this frame's fades and clips.
    void Refresh();
    void RoutePointer();
    void Press(Vector2 pos);
    void Move(Vector2 pos);
    void Release(Vector2 pos);
    PointerEventData EventAt(Vector2 pos);

    std::vector<Canvas*> m_canvases; // this frame's root canvases, kept for its memory
    bool m_itemsValid = false;
    std::unique_ptr<UIAtlas> m_atlas;
    std::unique_ptr<GpuResource> m_atlasGpu;
    uint64_t m_atlasVersion = 0;
    UIMesh m_mesh;
    std::vector<OverlayBatch> m_overlayBatches; // this frame's, kept for its memory
    bool m_rendering = false;
    unsigned m_framebuffer = 0;

    bool m_wasHeld = false;
    bool m_overUI = false, m_overUIKnown = false;
    bool m_pressActive = false, m_pressOverUI = false, m_eligibleForClick = false, m_dragging = false;
    Vector2 m_pressPosition, m_lastPosition;
    Ref<GameObject> m_pressObject, m_dragObject;
};

} // namespace engine
