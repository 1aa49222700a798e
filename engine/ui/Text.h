#pragma once
#include <string>
#include <string_view>

#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/UITypes.h"

namespace engine {

class Font;

// A text label: UTF-8 (Latin, Cyrillic, Turkish), drawn from a glyph atlas rasterised at the
// on-screen pixel size. Sizes are em sizes in the object's units. With bestFit the size is the
// largest in [minSize, maxSize] that fits the rectangle.
class Text : public Graphic {
public:
    // What the text's size depends on goes through setters: a layout that measured the text lays
    // out again when it changes.
    const std::string& text() const { return m_text; }
    int fontSize() const { return m_fontSize; }
    bool bold() const { return m_bold; }
    bool wrap() const { return m_wrap; } // break lines at the rectangle's width
    float lineSpacing() const { return m_lineSpacing; }
    void SetText(std::string_view text);
    void SetFontSize(int size) { Set(m_fontSize, size); }
    void SetBold(bool bold) { Set(m_bold, bold); }
    void SetWrap(bool wrap) { Set(m_wrap, wrap); }
    void SetLineSpacing(float spacing) { Set(m_lineSpacing, spacing); }

    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;

    Text() { raycastTarget = false; }

    // The size used after best fit.
    int resolvedFontSize();
    // Width of the widest line at the resolved size, in the object's units.
    float MeasureWidth();
    // Unwrapped width and wrapped height at fontSize (what a layout would ask for).
    float preferredWidth();
    float preferredHeight();
    const TextLayout& layout();
    // Where the laid-out lines stand on screen (pixels, origin bottom-left): the text as drawn,
    // which may run past its rectangle; empty for an empty text.
    Rect linesScreenRect();

    // One line of text at a size, in the same units (0 when no font could be loaded).
    static float MeasureWidth(std::string_view utf8, float fontSize, bool bold = false);

    void Populate(UIDrawContext& ctx) override;

private:
    friend void RegisterUIComponents();
    template <class T> void Set(T& field, T value) {
        if (field == value) return;
        field = value;
        SizeChanged();
    }
    void SizeChanged();
    const Font* font() const;
    struct Key {
        std::string text;
        int fontSize, minSize, maxSize;
        bool bold, wrap, bestFit;
        float lineSpacing, width, height;
        bool operator==(const Key&) const = default;
    };
    Key CurrentKey() const;

    std::string m_text;
    int m_fontSize = 40;
    bool m_bold = false;
    bool m_wrap = true;
    float m_lineSpacing = 1.f;
    bool m_measured = false; // a layout asked for its preferred size
    Key m_key{};
    bool m_hasLayout = false;
    TextLayout m_layout;
    int m_resolvedSize = 0;
};

} // namespace engine
