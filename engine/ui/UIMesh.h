#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine {

class UITexture;

// How the fragment shader colours a quad.
enum class UIDrawMode : uint8_t {
    Texture = 0,     // RGBA texture times colour (raw images)
    Glyph = 1,       // atlas coverage times colour (text)
    Sdf = 2,         // atlas distance field with an optional outline (procedural shapes)
    RoundedRect = 3, // analytic rounded rectangle with an optional outline (no texture read)
};

// What a quad samples: the shared UI atlas (both empty), a UITexture, or a GL texture made elsewhere.
struct UITextureSlot {
    const UITexture* texture = nullptr;
    unsigned external = 0;
    bool operator==(const UITextureSlot&) const = default;
};

// Screen pixels, origin bottom-left (as glScissor takes it).
struct UIClipRect {
    bool enabled = false;
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const UIClipRect&) const = default;
};

struct UIVertex {
    float x, y, u, v;
    uint8_t color[4];
    uint8_t outline[4];
    float params[4]; // mode, outline width (px), distance scale or corner radius (px), unused
    float shape[4];  // rounded rect: half size (px); unused otherwise
};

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
