/*
 * Packs shape distance fields and glyph bitmaps into one square image, using rows of fixed height
 * (shelves) filled from left to right. The shapes go in first; glyphs are added as GetGlyph meets
 * them, through Allocate and then Blit, which marks the pixels as changed. When a glyph finds no
 * room the full flag stays set until ResetGlyphs repacks from empty.
 */
#include "engine/ui/UIAtlas.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/ui/Font.h"
#include "engine/ui/ShapeSdf.h"

namespace engine {

namespace {
constexpr int kPad = 1; // keeps bilinear sampling from bleeding between neighbours
constexpr ImageShape kAtlasShapes[] = {ImageShape::Circle, ImageShape::Star,  ImageShape::Heart,
                                       ImageShape::Gem,    ImageShape::Crown, ImageShape::Arrow,
                                       ImageShape::Triangle};
} // namespace

UIAtlas::UIAtlas() : m_pixels(size_t(kSize) * kSize, 0) {
    // Kept for the atlas's lifetime, so a reset only copies the fields instead of building them
    // again.
    for (ImageShape s : kAtlasShapes) m_shapeSdf.push_back(BuildShapeSdf(s, kShapeCell, kShapeSpread));
    PackShapes();
}

void UIAtlas::PackShapes() {
    size_t i = 0;
    for (ImageShape s : kAtlasShapes) {
        Region r;
        // The result needs no check on an empty atlas: cells of 194 texels with padding go five
        // across, so seven take two shelves and 388 of the 1024 rows.
        Allocate(kShapeCell, kShapeCell, r);
        Blit(r, m_shapeSdf[i++].data());
        m_shapes[size_t(s)] = r;
    }
}

// Glyph pointers handed out earlier dangle after this.
void UIAtlas::ResetGlyphs() {
    std::fill(m_pixels.begin(), m_pixels.end(), 0);
    m_shelves.clear();
    m_nextShelfY = 0;
    m_glyphs.clear();
    m_full = false;
    PackShapes();
}

bool UIAtlas::Allocate(int w, int h, Region& out) {
    int pw = w + 2 * kPad, ph = h + 2 * kPad;
    if (pw > kSize || ph > kSize) return false;
    Shelf* best = nullptr;
    // Picks the lowest shelf that is tall enough but not wastefully tall: a padded height of 12
    // accepts shelves from 12 to 18.
    for (auto& s : m_shelves)
        if (s.height >= ph && s.x + pw <= kSize && s.height <= ph + ph / 3 + 2 && (!best || s.height < best->height))
            best = &s;
    if (!best) {
        if (m_nextShelfY + ph > kSize) return false;
        m_shelves.push_back({m_nextShelfY, ph, 0});
        m_nextShelfY += ph;
        best = &m_shelves.back();
    }
    out = {best->x + kPad, best->y + kPad, w, h};
    best->x += pw;
    return true;
}

void UIAtlas::Blit(const Region& r, const uint8_t* src) {
    for (int row = 0; row < r.h; ++row)
        std::memcpy(&m_pixels[size_t(r.y + row) * kSize + size_t(r.x)], src + size_t(row) * size_t(r.w), size_t(r.w));
    m_changed = true;
}

const UIAtlas::Glyph* UIAtlas::GetGlyph(const Font& font, int pixelSize, char32_t cp) {
    // Font id in the top 8 bits, pixel size in the next 24, code point in the low 32.
    uint64_t key = (uint64_t(font.id()) << 56) | (uint64_t(pixelSize & 0xFFFFFF) << 32) | uint64_t(cp);
    if (auto it = m_glyphs.find(key); it != m_glyphs.end()) return &it->second;
    Font::Bitmap b = font.Rasterize(cp, pixelSize);
    Glyph g;
    g.xoff = b.xoff;
    g.yoff = b.yoff;
    if (b.width > 0) {
        if (!Allocate(b.width, b.height, g.region)) {
            m_full = true;
            return nullptr;
        }
        Blit(g.region, b.pixels.data());
    }
    // Blank glyphs are cached too, with an empty region. Map elements stay put when the table
    // grows, so the pointer outlives later insertions.
    return &m_glyphs.emplace(key, g).first->second;
}

bool UIAtlas::TakeChanged() { return std::exchange(m_changed, false); }

} // namespace engine
