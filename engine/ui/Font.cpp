/*
 * Loads TrueType faces through stb_truetype and answers metric, kerning and bitmap queries. Get
 * lazily fills two shared slots, while Load builds a separate face the caller owns. Glyph and
 * kerning lookups are cached in unscaled font units, so one entry serves every size and Scale is
 * applied on the way out. Those caches are written from const methods without a lock, so threads
 * sharing a face must take turns.
 */
#include "engine/ui/Font.h"


#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include "engine/core/FileBytes.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
struct FontFiles {
    std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string bold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::unique_ptr<Font> loaded[2];
    // Remembers a failed load too, so a missing file is read and logged once, not at each Get.
    bool tried[2] = {false, false};
};
FontFiles& Files() {
    static FontFiles f;
    return f;
}
} // namespace

struct Font::Impl {
    // info points into these bytes, so they must stay in place and unchanged as long as it is
    // used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

Font::Font() : m_impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

const Font* Font::Get(bool bold) {
    auto& f = Files();
    int i = bold ? 1 : 0;
    if (!f.tried[i]) {
        f.tried[i] = true;
        f.loaded[i] = Load(bold ? f.bold : f.regular, i);
        if (!f.loaded[i] && bold) Log::Warning("Bold font missing; bold text uses the regular face");
    }
    if (!f.loaded[i] && bold) return Get(false);
    return f.loaded[i].get();
}

// Destroys the shared faces, so pointers got from Get earlier must not be used afterwards.
void Font::SetFontFiles(std::string regularPath, std::string boldPath) {
    auto& f = Files();
    f.regular = std::move(regularPath);
    f.bold = std::move(boldPath);
    for (int i = 0; i < 2; ++i) f.loaded[i].reset(), f.tried[i] = false;
}

std::unique_ptr<Font> Font::Load(const std::string& path, int id) {
    std::unique_ptr<Font> font(new Font());
    font->m_id = id;
    auto& d = font->m_impl->data;
    if (!ReadFileBytes(path, d)) {
        Log::Error("Cannot read the font file " + path);
        return nullptr;
    }
    // An empty file is given -1 here so that stb_truetype never reads from it.
    int offset = d.empty() ? -1 : stbtt_GetFontOffsetForIndex(d.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->m_impl->info, d.data(), offset)) {
        Log::Error("Not a usable TrueType font: " + path);
        return nullptr;
    }
    stbtt_GetFontVMetrics(&font->m_impl->info, &font->m_ascent, &font->m_descent, &font->m_lineGap);
    return font;
}

const Font::GlyphInfo& Font::Glyph(char32_t cp) const {
    auto it = m_glyphs.find(cp);
    if (it != m_glyphs.end()) return it->second;
    GlyphInfo g;
    g.index = stbtt_FindGlyphIndex(&m_impl->info, int(cp));
    int lsb = 0;
    stbtt_GetGlyphHMetrics(&m_impl->info, g.index, &g.advance, &lsb);
    // Map references survive later insertions, so callers may hold this one while other glyphs are
    // added. A missing glyph is cached as index 0.
    return m_glyphs.emplace(cp, g).first->second;
}

float Font::Scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&m_impl->info, size); }

bool Font::HasGlyph(char32_t cp) const { return Glyph(cp).index != 0; }

float Font::Advance(char32_t cp, float size) const { return float(Glyph(cp).advance) * Scale(size); }

float Font::Kerning(char32_t left, char32_t right, float size) const {
    uint64_t key = (uint64_t(left) << 32) | uint64_t(right);
    auto it = m_kerning.find(key);
    if (it == m_kerning.end()) {
        int k = stbtt_GetGlyphKernAdvance(&m_impl->info, Glyph(left).index, Glyph(right).index);
        it = m_kerning.emplace(key, k).first;
    }
    return float(it->second) * Scale(size);
}

float Font::Ascent(float size) const { return float(m_ascent) * Scale(size); }
float Font::Descent(float size) const { return float(m_descent) * Scale(size); }
// Descent is negative, so subtracting it adds: 1900, -480 and a gap of 20 give 2400 font units.
float Font::LineHeight(float size) const { return float(m_ascent - m_descent + m_lineGap) * Scale(size); }

float Font::MeasureWidth(std::u32string_view text, float size) const {
    float w = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        w += Advance(text[i], size);
        if (i + 1 < text.size()) w += Kerning(text[i], text[i + 1], size);
    }
    return w;
}

Font::Bitmap Font::Rasterize(char32_t cp, int pixelSize) const {
    Bitmap b;
    float scale = Scale(float(pixelSize));
    int g = Glyph(cp).index;
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&m_impl->info, g, scale, scale, &x0, &y0, &x1, &y1);
    b.width = x1 - x0;
    b.height = y1 - y0;
    b.xoff = x0;
    b.yoff = y0;
    // A blank such as a space has no box; its width in a line still comes from Advance.
    if (b.width <= 0 || b.height <= 0) {
        b.width = b.height = 0;
        return b;
    }
    b.pixels.resize(size_t(b.width) * size_t(b.height));
    stbtt_MakeGlyphBitmap(&m_impl->info, b.pixels.data(), b.width, b.height, b.width, scale, scale, g);
    return b;
}

} // namespace engine
