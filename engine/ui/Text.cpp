/*
 * Turns a UTF-8 string and its style into glyph quads, and answers how much room the string takes.
 * Drawing and on-screen measuring share one cached layout, which layout() rebuilds when the key of
 * text, style and rectangle size differs from the last one. The preferred sizes are worked out in
 * a temporary layout instead, so asking for them leaves the drawn one alone. Asking also sets
 * m_measured, and from then on size changes made through the setters mark the canvas layout dirty.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIMesh.h"
#include "engine/ui/Utf8.h"

namespace engine {

const Font* Text::font() const { return Font::Get(m_bold); }

// Setting the same text again returns before the dirty mark, so a caller may do it every frame
// without forcing a new layout.
void Text::SetText(std::string_view text) {
    if (m_text == text) return;
    m_text = text;
    SizeChanged();
}

void Text::SizeChanged() {
    // A text no layout measures changes nothing but its own drawing.
    if (m_measured) Canvas::MarkDirty(transform(), Canvas::kLayoutDirty);
}

// Because the key is compared on each layout() call, a change to a plain public field such as
// bestFit, or to the rectangle, is noticed without a setter. Alignment is left out: it moves lines
// when they are placed but does not change where they break.
Text::Key Text::CurrentKey() const {
    Key k{m_text, m_fontSize, minSize, maxSize, m_bold, m_wrap, bestFit, m_lineSpacing, 0, 0};
    if (RectTransform* rt = rectTransform()) {
        Rect r = rt->rect();
        k.width = r.width;
        k.height = r.height;
    }
    return k;
}

const TextLayout& Text::layout() {
    Key k = CurrentKey();
    if (m_hasLayout && k == m_key) return m_layout;
    m_key = k;
    m_hasLayout = true;
    const Font* f = font();
    if (!f) {
        m_layout = TextLayout{};
        m_resolvedSize = m_fontSize;
        return m_layout;
    }
    // In place: a text that changes every frame (a score) reuses its layout's memory.
    DecodeUtf8(m_text, m_layout.text);
    // The search reads the decoded text, so decoding has to come first.
    m_resolvedSize = bestFit ? TextLayout::BestFitSize(*f, m_layout.text, minSize, maxSize, k.width, k.height, m_wrap,
                                                       m_lineSpacing)
                             : m_fontSize;
    m_layout.Relayout(*f, float(m_resolvedSize), m_wrap ? k.width : TextLayout::kNoLimit, m_lineSpacing);
    return m_layout;
}

int Text::resolvedFontSize() {
    layout();
    return m_resolvedSize;
}

float Text::MeasureWidth() { return layout().width; }

float Text::preferredWidth() {
    m_measured = true;
    const Font* f = font();
    return f ? TextLayout::Build(*f, DecodeUtf8(m_text), float(m_fontSize), TextLayout::kNoLimit, m_lineSpacing).width : 0.f;
}

// Wraps at the width the rectangle has now, so a layout has to set the width before it asks for
// the height. Uses fontSize even when bestFit is on.
float Text::preferredHeight() {
    m_measured = true;
    const Font* f = font();
    if (!f) return 0.f;
    float w = TextLayout::kNoLimit;
    if (RectTransform* rt = rectTransform(); rt && m_wrap) w = rt->rect().width;
    return TextLayout::Build(*f, DecodeUtf8(m_text), float(m_fontSize), w, m_lineSpacing).height;
}

Rect Text::linesScreenRect() {
    RectTransform* rt = rectTransform();
    if (!rt || !font() || m_text.empty()) return {};
    const TextLayout& L = layout();
    if (L.fontSize <= 0 || L.lines.empty()) return {};
    Rect r = rt->rect();
    float ax = AnchorX(alignment), ay = AnchorYFromTop(alignment);
    // The anchor shares out the spare height: with 40 of text in a rectangle 100 high, ay = 0.5
    // puts the top at 100 - 60 * 0.5 = 70. Taller text makes the spare height negative and runs
    // past the rectangle. Populate uses the same formula, and the two must stay in step.
    float top = r.y + r.height - (r.height - L.height) * ay;
    // Starts inside out, so the first line with a width sets both ends, and right <= left
    // afterwards means no line had one.
    float left = r.x + r.width, right = r.x;
    for (const auto& line : L.lines) {
        if (line.width <= 0) continue;
        float pen = r.x + (r.width - line.width) * ax;
        left = std::min(left, pen), right = std::max(right, pen + line.width);
    }
    if (right <= left) return {};
    // A rotated rectangle is not upright on screen, so the result is the box around all four
    // corners.
    Vector2 c[4] = {ToScreen({left, top - L.height}), ToScreen({left, top}), ToScreen({right, top}),
                    ToScreen({right, top - L.height})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector2& p : c) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    return {x0, y0, x1 - x0, y1 - y0};
}

float Text::MeasureWidth(std::string_view utf8, float size, bool isBold) {
    const Font* f = Font::Get(isBold);
    return f ? f->MeasureWidth(DecodeUtf8(utf8), size) : 0.f;
}

void Text::Populate(UIDrawContext& ctx) {
    RectTransform* rt = rectTransform();
    const Font* f = font();
    if (!rt || !f || m_text.empty()) return;
    const TextLayout& L = layout();
    if (L.fontSize <= 0) return;
    Rect r = rt->rect();
    Vector2 ps = PixelScale();
    // Bitmaps come in whole pixel sizes while the layout stays in local units: size 40 at scale
    // 1.5 gives 60 pixels and k = 1.5, so a bitmap 30 texels wide covers 20 units.
    int pixelSize = std::max(1, int(std::lround(L.fontSize * ps.y)));
    float k = float(pixelSize) / L.fontSize; // bitmap pixels per local unit
    // Whole-pixel glyph placement keeps small text crisp; only safe when bitmaps map 1:1.
    bool snap = IsAxisAligned() && std::fabs(ps.x - ps.y) < 1e-3f && std::fabs(L.fontSize * ps.y - float(pixelSize)) < 0.05f;
    Color col = FinalColor(ctx.alpha);
    constexpr float S = float(UIAtlas::kSize);
    float ax = AnchorX(alignment), ay = AnchorYFromTop(alignment);
    float blockTop = r.y + r.height - (r.height - L.height) * ay;
    for (size_t li = 0; li < L.lines.size(); ++li) {
        const auto& line = L.lines[li];
        float baseline = blockTop - L.ascent - float(li) * L.lineAdvance;
        float pen = r.x + (r.width - line.width) * ax;
        for (size_t i = line.begin; i < line.end; ++i) {
            char32_t c = L.text[i];
            const UIAtlas::Glyph* g = ctx.atlas.GetGlyph(*f, pixelSize, c);
            if (!g) return; // atlas full: the system clears it and draws again
            if (g->region.w > 0) {
                const auto& reg = g->region;
                // yoff counts downwards and local y upwards, hence the subtraction.
                float x0 = pen + float(g->xoff) / k, yTop = baseline - float(g->yoff) / k;
                float x1 = x0 + float(reg.w) / k, yBottom = yTop - float(reg.h) / k;
                UIQuad q;
                // Only the corner is rounded; width and height come straight from the bitmap, one
                // texel per pixel. Size 15 at scale 1.5 wants 22.5 pixels but gets a 23 pixel
                // bitmap, so it takes the other branch.
                if (snap) {
                    Vector2 bl = ToScreen({x0, yBottom});
                    bl = {std::round(bl.x), std::round(bl.y)};
                    float w = float(reg.w), h = float(reg.h);
                    q.pos[0] = bl, q.pos[1] = {bl.x, bl.y + h}, q.pos[2] = {bl.x + w, bl.y + h}, q.pos[3] = {bl.x + w, bl.y};
                } else {
                    q.pos[0] = ToScreen({x0, yBottom}), q.pos[1] = ToScreen({x0, yTop});
                    q.pos[2] = ToScreen({x1, yTop}), q.pos[3] = ToScreen({x1, yBottom});
                }
                // Region rows count from the top, so the upper edge has the smaller v.
                float u0 = float(reg.x) / S, u1 = float(reg.x + reg.w) / S;
                float vTop = float(reg.y) / S, vBottom = float(reg.y + reg.h) / S;
                q.uv[0] = {u0, vBottom}, q.uv[1] = {u0, vTop}, q.uv[2] = {u1, vTop}, q.uv[3] = {u1, vBottom};
                q.color = col;
                q.mode = UIDrawMode::Glyph;
                ctx.mesh.Add(q);
            }
            // Advances at the layout size, not pixelSize, so rounding the bitmap size does not
            // stretch the line. Blank glyphs add no quad but still move the pen.
            pen += f->Advance(c, L.fontSize);
            if (i + 1 < line.end) pen += f->Kerning(c, L.text[i + 1], L.fontSize);
        }
    }
}

} // namespace engine
