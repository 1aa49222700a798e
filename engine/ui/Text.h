#pragma once
#include <string>
#include <string_view>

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
    std::string text;
    int fontSize = 40;
    bool bold = false;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true; // break lines at the rectangle's width
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;
    float lineSpacing = 1.f;

    Text() { raycastTarget = false; }

    // The size used after best fit.
    int resolvedFontSize();
    // Width of the widest line at the resolved size, in the object's units.
    float MeasureWidth();
    // Unwrapped width and wrapped height at fontSize (what a layout would ask for).
    float preferredWidth();
    float preferredHeight();
    const TextLayout& layout();

    // One line of text at a size, in the same units (0 when no font could be loaded).
    static float MeasureWidth(std::string_view utf8, float fontSize, bool bold = false);

    void Populate(UIDrawContext& ctx) override;

private:
    const Font* font() const;
    struct Key {
        std::string text;
        int fontSize, minSize, maxSize;
        bool bold, wrap, bestFit;
        float lineSpacing, width, height;
        bool operator==(const Key&) const = default;
    };
    Key CurrentKey() const;

    Key m_key{};
    bool m_hasLayout = false;
    TextLayout m_layout;
    int m_resolvedSize = 0;
};

} // namespace engine
