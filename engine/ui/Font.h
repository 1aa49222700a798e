#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// A TrueType face read with stb_truetype. Sizes are em sizes in whatever unit the caller uses
// (canvas units for layout, pixels for rasterising). Two shared faces exist: regular and bold.
class Font {
public:
    struct Bitmap {
        int width = 0, height = 0;
        int xoff = 0, yoff = 0; // top-left corner relative to the pen on the baseline, y down
        std::vector<uint8_t> pixels; // coverage, top row first
    };

    // The shared regular or bold face; null (logged once) when its file cannot be read.
    static const Font* Get(bool bold);
    // Replaces the font files (Android reads them from the content); drops the loaded faces.
    static void SetFontFiles(std::string regularPath, std::string boldPath);
    static std::unique_ptr<Font> Load(const std::string& path, int id);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int id() const { return m_id; }
    // False for code points the face has no glyph for (they draw as the "missing" box).
    bool HasGlyph(char32_t cp) const;
    float Advance(char32_t cp, float size) const;
    float Kerning(char32_t left, char32_t right, float size) const;
    float Ascent(float size) const;
    float Descent(float size) const; // negative
    float LineHeight(float size) const;
    // Width of one line (line breaks are not interpreted), kerning included.
    float MeasureWidth(std::u32string_view text, float size) const;
    Bitmap Rasterize(char32_t cp, int pixelSize) const;

private:
    struct Impl;
    struct GlyphInfo {
        int index = 0;
        int advance = 0; // font units
    };
    Font();
    const GlyphInfo& Glyph(char32_t cp) const;
    float Scale(float size) const;

    std::unique_ptr<Impl> m_impl;
    int m_id = 0;
    int m_ascent = 0, m_descent = 0, m_lineGap = 0;
    mutable std::unordered_map<char32_t, GlyphInfo> m_glyphs;
    mutable std::unordered_map<uint64_t, int> m_kerning;
};

} // namespace engine
