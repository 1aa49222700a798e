#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/PlatformWindow.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/Frustum.h"
#include "engine/render/Mesh.h"

namespace engine {

class Camera;
class Component;
class GameObject;
class Material;
class RenderBackend;
class RenderTexture;
class Renderer;
class Texture;
struct CameraPass;

// Draws the frame: every enabled camera (render-target cameras first, then by depth) culls the
// enabled renderers, draws them with the scene's light, ambient, fog and sky, then the UI overlays
// are drawn over the window. Visibility changes are reported to the renderers' objects'
// VisibilityListener components. Without a backend (--headless) nothing touches GL, and only the
// renderers that listeners watch are culled, so the hooks still arrive as in a drawn run.
class RenderSystem : public EngineSystem {
public:
    struct Stats {
        int cameras = 0;
        int drawCalls = 0;
        long triangles = 0;
        int visibleRenderers = 0;
    };

    static RenderSystem& Get();

    void SetBackend(std::unique_ptr<RenderBackend> backend);
    RenderBackend* backend() const { return m_backend.get(); }
    // The window whose size the screen has (null: Input's screen size).
    void SetWindow(PlatformWindow* window) { m_window = window; }
    PlatformWindow* window() const { return m_window; }
    int screenWidth() const;
    int screenHeight() const;

    void Render() override;

    // Draws the current state once more and reads the window's image back: RGBA, top row first.
    // Only what this system draws (3D and overlays) is in it.
    bool CaptureFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // With this on, the window keeps a copy of every frame just before presenting it, so a
    // screenshot shows exactly the last frame, including what other systems drew over it.
    void SetKeepLastFrame(bool keep) { m_keepLastFrame = keep; }
    bool keepLastFrame() const { return m_keepLastFrame; }
    // The last kept frame as a PNG file, else (nothing kept) CaptureFrame's. False, and logged,
    // without a backend or on a write error.
    bool SaveScreenshot(const std::string& path);
    // The window side: called right before the frame is presented.
    void BeforePresent();
    // What a camera last drew into a render texture: RGBA, top row first.
    bool ReadRenderTexture(const RenderTexture& texture, std::vector<uint8_t>& rgba, int& width, int& height);
    // The GL texture name of a texture or render target (made if needed), for a UI that draws
    // with GL itself; 0 without a backend. Render targets hold their rows bottom row first.
    unsigned GlTextureName(const Texture& texture);

    const Stats& stats() const { return m_stats; }

    // A renderer stopped drawing while visible; its object hears OnBecameInvisible at the next render.
    void QueueBecameInvisible(GameObject* go);

    // Test support: no backend, window or pending notifications.
    void Reset();

    RenderSystem();
    ~RenderSystem() override;

private:
    void BuildPass(Camera& cam, CameraPass& pass);
    void GroupCopies(CameraPass& pass);
    void DeliverVisibility();
    void CullForListeners();

    std::unique_ptr<RenderBackend> m_backend;
    PlatformWindow* m_window = nullptr;
    std::vector<Ref<GameObject>> m_pendingInvisible;
    // Particle quads of the current pass; a deque keeps earlier buffers where they are.
    std::deque<std::vector<MeshVertex>> m_streamVertices;
    std::deque<std::vector<uint32_t>> m_streamIndices;
    size_t m_streamUsed = 0;
    // Per-frame lists, kept for their memory so a steady frame allocates nothing.
    std::vector<Camera*> m_cameras;
    struct CullView {
        Frustum frustum;
        int cullingMask = 0;
    };
    std::vector<CullView> m_views;
    // Headless: the renderers some listener watches, as of a renderer list and components stamp.
    std::vector<Renderer*> m_watched;
    bool m_watchedKnown = false;
    uint32_t m_watchedListVersion = 0, m_watchedComponentsStamp = 0;
    std::unique_ptr<CameraPass> m_pass;
    std::vector<std::pair<float, uint32_t>> m_particleOrder;
    // Grouping copies of a mesh into instanced items: each item's group, the groups, the new list.
    struct CopyGroup {
        uint32_t lead = 0; // the nearest copy's item
        uint32_t count = 0, firstInstance = 0, filled = 0;
    };
    std::vector<int> m_groupOf;
    std::vector<CopyGroup> m_groups;
    std::vector<DrawItem> m_grouped;
    std::vector<std::pair<Ref<GameObject>, bool>> m_visibilityChanges;
    std::vector<Ref<Component>> m_notifyTargets;
    Stats m_stats;
    bool m_keepLastFrame = false;
    std::vector<uint8_t> m_lastFrame;
    int m_lastFrameWidth = 0, m_lastFrameHeight = 0;
};

} // namespace engine
