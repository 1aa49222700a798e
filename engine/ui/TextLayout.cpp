/*
 * Breaks text into lines greedily and finds the largest font size that fits a box. Relayout splits
 * the text at line breaks, LayoutParagraph cuts each paragraph into index ranges, and a last pass
 * measures those ranges for the line and block widths. BestFitSize repeats this for one trial size
 * after another. Lines are indices into `text`, so after `text` changes Relayout must run before
 * they are read.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/ui/Font.h"

namespace engine {

namespace {
constexpr float kFitSlack = 0.01f;

float Measure(const Font& f, const std::u32string& t, size_t b, size_t e, float size) {
    return f.MeasureWidth(std::u32string_view(t).substr(b, e - b), size);
}

void LayoutParagraph(const Font& f, TextLayout& L, size_t begin, size_t end, float size, float maxWidth) {
    const std::u32string& t = L.text;
    size_t lineBegin = begin, lineEnd = begin;
    float pen = 0; // width so far including trailing spaces
    auto flush = [&](size_t next) {
        L.lines.push_back({lineBegin, lineEnd, 0});
        lineBegin = lineEnd = next;
        pen = 0;
    };
    size_t pos = begin;
    while (pos < end) {
        size_t wEnd = pos;
        while (wEnd < end && t[wEnd] != U' ') ++wEnd;
        size_t sEnd = wEnd;
        while (sEnd < end && t[sEnd] == U' ') ++sEnd;
        float wordW = Measure(f, t, pos, wEnd, size);
        // The spaces before this word count in pen but lie outside lineEnd, so they drop out of
        // the line at a break.
        if (lineEnd > lineBegin && pen + wordW > maxWidth) flush(pos);
        if (lineEnd == lineBegin && pen + wordW > maxWidth && wEnd > pos) {
            // Not even alone on a line: break between letters.
            L.brokeWord = true;
            // With letters 10 wide and a limit of 25, a word of five is split 2, 2 and 1. The k >
            // lineBegin test keeps at least one letter on a line even when the limit is narrower
            // than that letter.
            for (size_t k = pos; k < wEnd; ++k) {
                float cw = f.Advance(t[k], size);
                if (k > lineBegin && pen + cw > maxWidth) {
                    lineEnd = k;
                    flush(k);
                }
                pen += cw;
            }
        } else {
            pen += wordW;
        }
        if (wEnd > pos) lineEnd = wEnd;
        pen += Measure(f, t, wEnd, sEnd, size);
        pos = sEnd;
    }
    // Runs for an empty paragraph too, so a blank line still takes up height.
    flush(end);
}
} // namespace

TextLayout TextLayout::Build(const Font& font, std::u32string text, float fontSize, float maxWidth, float lineSpacing) {
    TextLayout L;
    L.text = std::move(text);
    L.Relayout(font, fontSize, maxWidth, lineSpacing);
    return L;
}

void TextLayout::Relayout(const Font& font, float size, float maxWidth, float lineSpacing) {
    lines.clear();
    fontSize = size;
    ascent = font.Ascent(size);
    lineAdvance = font.LineHeight(size) * lineSpacing;
    width = 0;
    brokeWord = false;
    size_t b = 0;
    // i also visits the end of the text, which closes the last paragraph: "a\n" gives two lines
    // and an empty text gives one.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == U'\n') {
            size_t e = i;
            if (e > b && text[e - 1] == U'\r') --e;
            LayoutParagraph(font, *this, b, e, size, maxWidth);
            b = i + 1;
        }
    }
    for (auto& line : lines) {
        line.width = Measure(font, text, line.begin, line.end, size);
        width = std::max(width, line.width);
    }
    height = float(lines.size()) * lineAdvance;
}

int TextLayout::BestFitSize(const Font& font, const std::u32string& text, int minSize, int maxSize, float boxWidth,
                            float boxHeight, bool wrap, float lineSpacing) {
    if (maxSize < minSize) maxSize = minSize;
    int lo = minSize, hi = maxSize, best = minSize;
    // Tried sizes are laid out in one buffer, kept between calls: a text that changes every frame
    // (a score) allocates nothing. Layout happens on the main thread only.
    static TextLayout L;
    L.text.assign(text);
    // Halves the range each time, counting on larger sizes not fitting once a smaller one fails.
    // From 10 to 40 there are 31 sizes, so at most 5 layouts.
    while (lo <= hi) {
        int mid = lo + (hi - lo) / 2;
        L.Relayout(font, float(mid), wrap ? boxWidth : kNoLimit, lineSpacing);
        // The width is checked without wrapping too, so a long unwrapped line brings the size
        // down.
        bool fits = !L.brokeWord && L.height <= boxHeight + kFitSlack && L.width <= boxWidth + kFitSlack;
        if (fits) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return best;
}

} // namespace engine
