#pragma once
#include <limits>
#include <string>
#include <vector>

namespace engine {

class Font;

// Text broken into lines: at line breaks, and at spaces when a maximum width is given (a word
// wider than the whole line is broken between letters). Sizes are in the caller's units.
struct TextLayout {
    struct Line {
        size_t begin = 0, end = 0; // code point range, trailing spaces excluded
        float width = 0;
    };

    std::u32string text;
    std::vector<Line> lines;
    float fontSize = 0;
    float lineAdvance = 0; // baseline to baseline
    float ascent = 0;
    float width = 0;  // widest line
    float height = 0; // lines * lineAdvance
    bool brokeWord = false;

    static constexpr float kNoLimit = std::numeric_limits<float>::infinity();
    static TextLayout Build(const Font& font, std::u32string text, float fontSize, float maxWidth = kNoLimit,
                            float lineSpacing = 1.f);
    // Lays `text` out again in place, reusing this layout's memory.
    void Relayout(const Font& font, float fontSize, float maxWidth = kNoLimit, float lineSpacing = 1.f);
    // The largest whole size in [minSize, maxSize] whose layout fits the box without breaking a
    // word; minSize when none does.
    static int BestFitSize(const Font& font, const std::u32string& text, int minSize, int maxSize, float boxWidth,
                           float boxHeight, bool wrap, float lineSpacing = 1.f);
};

} // namespace engine
