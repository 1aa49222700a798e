/*
 * Keeps an RGBA picture in memory with a version counter, which SetPixels raises and SetPixel
 * leaves alone, so a batch of single writes must end with Apply to count as a change.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cstring>

namespace engine {

// Sizes below 1 become 1, so the buffer is never empty.
Texture2D::Texture2D(int width, int height)
    : Texture(std::max(width, 1), std::max(height, 1)), m_pixels(size_t(m_width) * size_t(m_height) * 4, 0) {}

Texture2D::Texture2D(int width, int height, const uint8_t* rgba) : Texture2D(width, height) {
    if (rgba) SetPixels(rgba);
}

void Texture2D::SetPixels(const uint8_t* rgba) {
    std::memcpy(m_pixels.data(), rgba, m_pixels.size());
    ++m_version;
}

void Texture2D::SetPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    // In a picture 4 wide, x = 1, y = 2 starts at byte (2 * 4 + 1) * 4 = 36.
    uint8_t* p = &m_pixels[(size_t(y) * size_t(m_width) + size_t(x)) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

Color32 Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
    const uint8_t* p = &m_pixels[(size_t(y) * size_t(m_width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

const Texture2D& Texture2D::White() {
    static const uint8_t white[4] = {255, 255, 255, 255};
    static Texture2D t(1, 1, white);
    return t;
}

} // namespace engine
