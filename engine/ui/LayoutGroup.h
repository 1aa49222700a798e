#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/UITypes.h"

namespace engine {

class RectTransform;

// Stacks the active children along one axis (base of VerticalLayoutGroup and
// HorizontalLayoutGroup). Each child is anchored to the group's upper-left corner and placed in
// sibling order; with childControl* the group also sets the child's size from its LayoutElement
// (or a Text's preferred size), with childForceExpand* it fills the spare room.
class LayoutGroup : public Component {
public:
    RectOffset padding() const { return m_padding; }
    float spacing() const { return m_spacing; }
    TextAnchor childAlignment() const { return m_childAlignment; }
    bool childControlWidth() const { return m_childControlWidth; }
    bool childControlHeight() const { return m_childControlHeight; }
    bool childForceExpandWidth() const { return m_childForceExpandWidth; }
    bool childForceExpandHeight() const { return m_childForceExpandHeight; }
    // The setters lay the canvas out again.
    void SetPadding(RectOffset v);
    void SetSpacing(float v);
    void SetChildAlignment(TextAnchor v);
    void SetChildControlWidth(bool v);
    void SetChildControlHeight(bool v);
    void SetChildForceExpandWidth(bool v);
    void SetChildForceExpandHeight(bool v);

    int axis() const { return m_axis; } // 0 horizontal, 1 vertical
    // The UI pass calls it before placing the children's transforms.
    void ArrangeChildren();
    // The room the children ask for, padding included (what a ContentSizeFitter applies).
    Vector2 PreferredSize() const;

protected:
    explicit LayoutGroup(int axis) : m_axis(axis) {}

private:
    RectOffset m_padding;
    float m_spacing = 0;
    TextAnchor m_childAlignment = TextAnchor::UpperLeft;
    bool m_childControlWidth = false;
    bool m_childControlHeight = false;
    bool m_childForceExpandWidth = false;
    bool m_childForceExpandHeight = false;

    struct Item {
        RectTransform* rect;
        Vector2 size;
    };
    // Fills m_items, kept between passes so a layout pass does not allocate.
    std::vector<Item>& Items() const;
    int m_axis;
    mutable std::vector<Item> m_items;
};

} // namespace engine
