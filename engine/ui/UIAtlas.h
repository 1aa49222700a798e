#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/ui/UITypes.h"

namespace engine {

class Font;

// One single-channel texture holding the procedural shapes (as distance fields) and every glyph
// drawn so far (as coverage), so a whole canvas of images and text is one draw call. CPU side
// only; the renderer uploads it again after glyphs were added.
class UIAtlas {
public:
    static constexpr int kSize = 1024;
    static constexpr int kShapeCell = 192;
    static constexpr int kShapeSpread = 16;

    struct Region {
        int x = 0, y = 0, w = 0, h = 0; // texels, y from the top row
    };
    struct Glyph {
        Region region;             // empty for blank glyphs (space)
        int xoff = 0, yoff = 0;    // bitmap corner relative to the pen, y down
    };

    UIAtlas();

    // Circle, star, heart, gem, crown and arrow.
    const Region& ShapeRegion(ImageShape shape) const { return m_shapes[size_t(shape)]; }
    // Rasterised on first use; null when the atlas has no room left (see full()).
    const Glyph* GetGlyph(const Font& font, int pixelSize, char32_t cp);
    // Set when a glyph did not fit; the owner resets the glyphs and draws again.
    bool full() const { return m_full; }
    void ResetGlyphs();

    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    // Whether pixels changed since the last call.
    bool TakeChanged();
    size_t glyphCount() const { return m_glyphs.size(); }

private:
    struct Shelf {
        int y, height, x;
    };
    bool Allocate(int w, int h, Region& out);
    void Blit(const Region& r, const uint8_t* src);
    void PackShapes();

    std::vector<uint8_t> m_pixels;
    std::vector<Shelf> m_shelves;
    int m_nextShelfY = 0;
    Region m_shapes[9];
    std::vector<std::vector<uint8_t>> m_shapeSdf;
    std::unordered_map<uint64_t, Glyph> m_glyphs;
    bool m_full = false;
    bool m_changed = true;
};

} // namespace engine
