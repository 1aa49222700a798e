#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/OverlayPass.h"

namespace engine {

class UITexture;

// How the fragment shader colours a quad.
enum class UIDrawMode : uint8_t {
    Texture = 0,     // RGBA texture times colour (raw images)
    Glyph = 1,       // atlas coverage times colour (text)
    Sdf = 2,         // atlas distance field with an optional outline (procedural shapes)
    RoundedRect = 3, // analytic rounded rectangle with an optional outline (no texture read)
};

// What a quad samples: the shared UI atlas (both empty), a UITexture, or a texture the render
// backend made (a render target's picture).
struct UITextureSlot {
    const UITexture* texture = nullptr;
    unsigned external = 0;
    bool operator==(const UITextureSlot&) const = default;
};

// The UI is drawn as the render backend's overlay: its vertices and clips are the overlay's.
using UIClipRect = OverlayClip;
using UIVertex = OverlayVertex;

struct UIQuad {
    Vector2 pos[4]; // lower-left, upper-left, upper-right, lower-right (screen pixels)
    Vector2 uv[4];
    Color color = Color::white();
    Color outlineColor = Color::clear();
    UIDrawMode mode = UIDrawMode::RoundedRect;
    float outlineWidth = 0;
    float param = 0; // Sdf: pixels per distance unit; RoundedRect: corner radius
    Vector2 halfSize;
    UITextureSlot texture;
};

struct UIBatch {
    UITextureSlot texture;
    UIClipRect clip;
    uint32_t firstIndex = 0, indexCount = 0;
};

// The frame's UI geometry, batched by texture and clip, in drawing order.
class UIMesh {
public:
    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
        m_clip = {};
    }
    void SetClip(const UIClipRect& clip) { m_clip = clip; }
    const UIClipRect& clip() const { return m_clip; }
    void Add(const UIQuad& q);

    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UIBatch> batches;

private:
    UIClipRect m_clip;
};

} // namespace engine
