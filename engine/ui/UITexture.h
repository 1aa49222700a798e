#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

// An RGBA8 picture a RawImage shows. Pixels are top row first, as images are stored; the GPU copy
// is made, and refreshed after Apply(), by the UI renderer at its next draw.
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

    // The GL texture name once drawn, else 0 (renderer side).
    unsigned glTexture() const { return m_glTexture; }

private:
    friend class UIRenderer;
    int m_width, m_height;
    std::vector<uint8_t> m_pixels;
    uint64_t m_version = 1;
    mutable unsigned m_glTexture = 0;
    mutable uint64_t m_uploadedVersion = 0;
};

} // namespace engine
