#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/GpuResource.h"
#include "engine/render/OverlayPass.h"

namespace engine {

// An RGBA8 picture a RawImage shows. Pixels are top row first, as images are stored; the GPU copy
// is made, and refreshed after Apply(), by the render backend at the next draw that shows it.
class UITexture {
public:
    UITexture(int width, int height);
    UITexture(int width, int height, const uint8_t* rgba);
    ~UITexture();
    UITexture(const UITexture&) = delete;
    UITexture& operator=(const UITexture&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    // x from the left, y from the top.
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    void Fill(Color c);
    void Apply() { ++m_version; }
    uint64_t version() const { return m_version; }

    // What the backend draws it from; its GPU copy lives here and goes with the texture.
    OverlayImage overlayImage() const { return {m_pixels.data(), m_width, m_height, false, m_version, &m_gpu}; }

private:
    int m_width, m_height;
    std::vector<uint8_t> m_pixels;
    uint64_t m_version = 1;
    mutable std::unique_ptr<GpuResource> m_gpu;
};

} // namespace engine
