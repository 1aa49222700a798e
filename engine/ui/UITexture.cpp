/*
 * Keeps a picture as a CPU byte array, four bytes per pixel, and edits it in place; the version
 * stays put until Apply() raises it, so a batch of edits can count as one change.
 */
#include "engine/ui/UITexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>


namespace engine {

namespace {
// Clamps before scaling, so out-of-range colours cannot wrap; 0.5 gives 127.5, which rounds up to
// 128.
uint8_t ToByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }
} // namespace

UITexture::UITexture(int width, int height)
    : m_width(std::max(width, 1)), m_height(std::max(height, 1)), m_pixels(size_t(m_width) * size_t(m_height) * 4, 255) {}

// `rgba` must hold four bytes for each pixel; null leaves the picture opaque white.
UITexture::UITexture(int width, int height, const uint8_t* rgba) : UITexture(width, height) {
    if (rgba) std::memcpy(m_pixels.data(), rgba, m_pixels.size());
}

UITexture::~UITexture() = default;

void UITexture::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    uint8_t* p = &m_pixels[(size_t(y) * size_t(m_width) + size_t(x)) * 4];
    p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
}

Color UITexture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Color::clear();
    const uint8_t* p = &m_pixels[(size_t(y) * size_t(m_width) + size_t(x)) * 4];
    return Color::FromRgb255(p[0], p[1], p[2], p[3]);
}

void UITexture::Fill(Color c) {
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) SetPixel(x, y, c);
}

} // namespace engine
