#pragma once
#include "engine/render/GpuResource.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// 2D geometry drawn over the finished frame (the interface), in screen pixels from the bottom-left.
struct OverlayVertex {
    float x, y, u, v;
    uint8_t color[4];
    uint8_t outline[4];
    float params[4]; // mode, outline width (px), distance scale or corner radius (px), unused
    float shape[4];  // rounded rect: half size (px); unused otherwise
};

// Screen pixels, origin bottom-left.
struct OverlayClip {
    bool enabled = false;
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const OverlayClip&) const = default;
};

// Pixels an overlay samples, rows as given (no flip). The backend keeps its copy in `*gpu`, which
// the pixels' owner holds, so the copy goes with them; a new `version` is uploaded before the draw.
struct OverlayImage {
    const uint8_t* pixels = nullptr;
    int width = 0, height = 0;
    bool coverage = false; // one byte a pixel (the glyph and shape atlas), else RGBA8
    uint64_t version = 0;
    std::unique_ptr<GpuResource>* gpu = nullptr;
};

struct OverlayBatch {
    OverlayImage image;         // what it samples, unless `nativeTexture` is set
    unsigned nativeTexture = 0; // a texture the backend made (a render target's picture)
    OverlayClip clip;
    uint32_t firstIndex = 0, indexCount = 0;
};

// One overlay draw: its batches in order, alpha-blended without depth, into `framebuffer`.
struct OverlayPass {
    const std::vector<OverlayVertex>* vertices = nullptr;
    const std::vector<uint32_t>* indices = nullptr;
    const std::vector<OverlayBatch>* batches = nullptr;
    int width = 0, height = 0;
    unsigned framebuffer = 0;
};

} // namespace engine
