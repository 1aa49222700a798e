#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace engine {

// A picture from 8-bit RGBA pixels (glyph atlases, UI shapes). Pixels are given top row first,
// as images are stored; the GPU copy is refreshed lazily after the pixels change.
class Texture2D : public Texture {
public:
    Texture2D(int width, int height);
    // `rgba` holds width * height * 4 bytes, top row first.
    Texture2D(int width, int height, const uint8_t* rgba);

    void SetPixels(const uint8_t* rgba);
    // x from the left, y from the top.
    void SetPixel(int x, int y, Color32 c);
    Color32 GetPixel(int x, int y) const;
    // Uploads happen before the next draw that samples the texture.
    void Apply() { ++m_version; }

    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    uint64_t version() const { return m_version; }

    // A 1x1 white texture: untextured quads sample it.
    static const Texture2D& White();

private:
    std::vector<uint8_t> m_pixels;
    uint64_t m_version = 1;
};

} // namespace engine
