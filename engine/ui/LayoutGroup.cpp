/*
 * Measures and places a group's children along a main axis, with the other axis handled as cross.
 * PreferredSize and ArrangeChildren both start from Items, which collects the participating
 * children with their wanted sizes, so measuring and placing agree on who counts. Both reuse one
 * buffer per group, and a new Items call overwrites the list an earlier one returned. Nothing here
 * descends into grandchildren, so a nested group's own size must be settled before its parent
 * measures it.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
float& Axis(Vector2& v, int a) { return a == 0 ? v.x : v.y; }
float Axis(const Vector2& v, int a) { return a == 0 ? v.x : v.y; }

// What a child asks for on one axis: its LayoutElement, else a Text's preferred size, else its size.
float Preferred(RectTransform* rt, int a) {
    GameObject* go = rt->gameObject();
    if (auto* le = go->GetComponent<LayoutElement>(); le && le->enabled()) {
        float pref = a == 0 ? le->preferredWidth() : le->preferredHeight();
        float mn = a == 0 ? le->minWidth() : le->minHeight();
        // Unset values are negative, so the larger one wins: preferred -1 with minimum 50 gives
        // 50. With both unset, the Text or the current size decides.
        if (pref >= 0 || mn >= 0) return std::max(pref, mn);
    }
    if (auto* text = go->GetComponent<Text>(); text && text->enabled())
        return a == 0 ? text->preferredWidth() : text->preferredHeight();
    return Axis(rt->size(), a);
}
} // namespace

void LayoutGroup::SetPadding(RectOffset v) { SetLayoutInput(*this, m_padding, v); }
void LayoutGroup::SetSpacing(float v) { SetLayoutInput(*this, m_spacing, v); }
void LayoutGroup::SetChildAlignment(TextAnchor v) { SetLayoutInput(*this, m_childAlignment, v); }
void LayoutGroup::SetChildControlWidth(bool v) { SetLayoutInput(*this, m_childControlWidth, v); }
void LayoutGroup::SetChildControlHeight(bool v) { SetLayoutInput(*this, m_childControlHeight, v); }
void LayoutGroup::SetChildForceExpandWidth(bool v) { SetLayoutInput(*this, m_childForceExpandWidth, v); }
void LayoutGroup::SetChildForceExpandHeight(bool v) { SetLayoutInput(*this, m_childForceExpandHeight, v); }

std::vector<LayoutGroup::Item>& LayoutGroup::Items() const {
    std::vector<Item>& items = m_items;
    items.clear();
    for (Transform* child : transform()->children()) {
        GameObject* go = child->gameObject();
        if (!go->activeSelf()) continue;
        auto* rt = go->GetComponent<RectTransform>();
        if (!rt) continue;
        if (auto* le = go->GetComponent<LayoutElement>(); le && le->enabled() && le->ignoreLayout()) continue;
        // An axis the group does not control keeps the child's current size, which ArrangeChildren
        // later writes back unless it controls that axis.
        Vector2 s = rt->size();
        if (m_childControlWidth) s.x = Preferred(rt, 0);
        if (m_childControlHeight) s.y = Preferred(rt, 1);
        items.push_back({rt, s});
    }
    return items;
}

Vector2 LayoutGroup::PreferredSize() const {
    auto& items = Items();
    int main = m_axis, cross = 1 - m_axis;
    Vector2 total;
    for (auto& it : items) {
        Axis(total, main) += Axis(it.size, main);
        Axis(total, cross) = std::max(Axis(total, cross), Axis(it.size, cross));
    }
    // The guard matters because size() - 1 would wrap round to a huge number for an empty group,
    // which asks for its padding alone.
    if (!items.empty()) Axis(total, main) += m_spacing * float(items.size() - 1);
    total.x += m_padding.left + m_padding.right;
    total.y += m_padding.top + m_padding.bottom;
    return total;
}

void LayoutGroup::ArrangeChildren() {
    auto* self = gameObject()->GetComponent<RectTransform>();
    if (!self) return;
    auto& items = Items();
    if (items.empty()) return;
    int main = m_axis, cross = 1 - m_axis;
    Vector2 inner = self->size();
    inner.x -= m_padding.left + m_padding.right;
    inner.y -= m_padding.top + m_padding.bottom;
    bool controlMain = main == 0 ? m_childControlWidth : m_childControlHeight;
    bool controlCross = cross == 0 ? m_childControlWidth : m_childControlHeight;
    bool expandMain = main == 0 ? m_childForceExpandWidth : m_childForceExpandHeight;
    bool expandCross = cross == 0 ? m_childForceExpandWidth : m_childForceExpandHeight;

    float used = m_spacing * float(items.size() - 1);
    for (auto& it : items) used += Axis(it.size, main);
    float spare = Axis(inner, main) - used;
    if (spare > 0 && controlMain && expandMain) {
        // Three children of 80 with spacing 10 in a room of 320 use 260; the spare 60 adds 20 to
        // each. Spare then becomes 0 so alignment does not shift the full row.
        for (auto& it : items) Axis(it.size, main) += spare / float(items.size());
        spare = 0;
    }
    if (controlCross && expandCross)
        for (auto& it : items) Axis(it.size, cross) = Axis(inner, cross);

    // Alignment shares along x (0 left .. 1 right) and down from the top (0 upper .. 1 lower).
    float alignX = AnchorX(m_childAlignment), alignDown = AnchorYFromTop(m_childAlignment);
    float alignMain = main == 0 ? alignX : alignDown, alignCross = cross == 0 ? alignX : alignDown;
    // Children that overflow start at the leading edge whatever the alignment, since negative
    // spare counts as 0.
    float along = std::max(spare, 0.f) * alignMain;
    for (auto& it : items) {
        // Not clamped, unlike the main axis: a child of 120 in a room of 100 at share 0.5 starts
        // at -10 and overhangs both sides equally.
        float crossPos = (Axis(inner, cross) - Axis(it.size, cross)) * alignCross;
        // Offsets from the group's upper-left inner corner: x to the right, y downwards.
        float x = m_padding.left + (main == 0 ? along : crossPos);
        float down = m_padding.top + (main == 1 ? along : crossPos);
        RectTransform* rt = it.rect;
        rt->SetAnchors({0, 1});
        rt->SetSizeDelta(it.size);
        Vector2 pivot = rt->pivot();
        // The position is that of the pivot, and y is negated because down is positive here. With
        // x 10, down 20, size 100 by 40 and a centred pivot it is (60, -40).
        rt->SetAnchoredPosition({x + pivot.x * it.size.x, -(down + (1 - pivot.y) * it.size.y)});
        along += Axis(it.size, main) + m_spacing;
    }
}

} // namespace engine
