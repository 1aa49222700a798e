#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"

namespace engine {

class Material;
class RenderTexture;
class Texture;
struct OverlayPass;

// The scene's lighting as one pass sees it.
struct PassLighting {
    Vector3 lightDirection{0, -1, 0}; // where the light travels
    Color lightColor = Color::black(); // colour times intensity; black without a light
    Color ambient;
    bool fog = false;
    Color fogColor;
    float fogStart = 0, fogEnd = 1;
};

// One thing to draw: a mesh kept on the GPU, or vertices streamed for this pass only. Copies of one
// mesh with one material are one item: instanceCount models from the pass's instanceModels.
struct DrawItem {
    const Mesh* mesh = nullptr;
    const std::vector<MeshVertex>* streamVertices = nullptr;
    const std::vector<uint32_t>* streamIndices = nullptr;
    const Material* material = nullptr;
    // Of a mesh: the indices drawn, from firstIndex (indexCount 0: all of them).
    uint32_t firstIndex = 0, indexCount = 0;
    Matrix4x4 model; // the nearest copy's, when there are several
    uint32_t firstInstance = 0, instanceCount = 1;
    bool mirrored = false; // negative determinant: front faces wind the other way
    int queue = 2000;
    float distance = 0;
    uint32_t order = 0; // position in the culling walk: equal keys keep it
};

// Everything one camera draws, already culled and in draw order. The sky is drawn after the
// opaque items (queue < 2500), where the depth buffer still holds the far plane.
struct CameraPass {
    RenderTexture* target = nullptr; // null: the window
    int viewportX = 0, viewportY = 0, viewportWidth = 1, viewportHeight = 1; // target pixels
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color background;
    const Material* sky = nullptr;
    Matrix4x4 viewProjection, inverseViewProjection;
    Vector3 cameraPosition;
    PassLighting lighting;
    std::vector<DrawItem> items;
    std::vector<Matrix4x4> instanceModels; // of the items that draw several copies, near first
    bool prepareOnly = false; // upload what the items need, draw and clear nothing
};

// What RenderSystem asks of a GPU API. The GL ES backend is the real one; tests may record.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // The window's size in pixels and the 3D resolution scale of the quality preset.
    virtual void BeginFrame(int width, int height, float resolutionScale) = 0;
    virtual void RenderCamera(const CameraPass& pass) = 0;
    virtual void EndFrame() = 0;
    // The window's image (source null) or a render texture's, RGBA rows top row first.
    virtual bool ReadPixels(const RenderTexture* source, std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    // The API's own name for a texture (a GL texture name), made if needed; 0 when there is none.
    virtual unsigned NativeTexture(const Texture& /*texture*/) { return 0; }
    // The interface over the finished frame, leaving the GPU state as it found it; false when
    // nothing could be drawn.
    virtual bool DrawOverlay(const OverlayPass& /*pass*/) { return false; }
};

} // namespace engine
