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
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = false;
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;

    int axis() const { return m_axis; } // 0 horizontal, 1 vertical
    // The UI pass calls it before placing the children's transforms.
    void ArrangeChildren();
    // The room the children ask for, padding included (what a ContentSizeFitter applies).
    Vector2 PreferredSize() const;

protected:
    explicit LayoutGroup(int axis) : m_axis(axis) {}

private:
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
