/*
 * Turns pointer positions along a track into a 0..1 value, and the value and size into the
 * handle's anchors. A press fixes m_grabOffset, which the drags that follow subtract, so OnDrag
 * relies on OnPointerDown having run first. Both value setters pass through Stepped and redraw the
 * handle, but only SetValue raises the event.
 */
#include "engine/ui/Scrollbar.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Scrollbar::Stepped(float v) const {
    v = Mathf::Clamp01(v);
    // Five steps snap to quarters: 0.6 * 4 = 2.4 rounds to 2, giving 0.5. One step would divide by
    // zero, hence the test.
    if (numberOfSteps > 1) v = std::round(v * float(numberOfSteps - 1)) / float(numberOfSteps - 1);
    return v;
}

void Scrollbar::SetValue(float v) {
    float old = m_value;
    SetValueWithoutNotify(v);
    if (m_value != old) onValueChanged.Raise(m_value);
}

void Scrollbar::SetValueWithoutNotify(float v) {
    m_value = Stepped(v);
    UpdateVisuals();
}

void Scrollbar::SetSize(float s) {
    m_size = Mathf::Clamp01(s);
    UpdateVisuals();
}

RectTransform* Scrollbar::Track() const {
    if (RectTransform* h = handleRect.get())
        if (RectTransform* p = h->parentRect()) return p;
    return gameObject()->GetComponent<RectTransform>();
}

float Scrollbar::Along(RectTransform* track, Vector2 screen) const {
    Rect r = track->rect();
    Vector2 l = track->ScreenToLocal(screen);
    bool horizontal = IsHorizontal(direction);
    float len = horizontal ? r.width : r.height;
    if (len <= 0) return 0;
    float a = horizontal ? (l.x - r.x) / len : (l.y - r.y) / len;
    return IsReversed(direction) ? 1 - a : a;
}

void Scrollbar::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    RectTransform* track = Track();
    if (!track) return;
    float a = Along(track, e.position);
    // The handle's travel is 1 - size: value 0.5 and size 0.2 cover 0.4 to 0.6, centre 0.5.
    float centre = m_value * (1 - m_size) + m_size * 0.5f;
    if (std::fabs(a - centre) <= m_size * 0.5f) {
        m_grabOffset = a - centre; // grabbed the handle: keep it under the finger
    } else {
        m_grabOffset = 0;
        // The centre formula solved for the value: a press at 0.7 with size 0.2 gives 0.6 / 0.8 =
        // 0.75. A handle filling the track has no travel to divide by.
        if (m_size < 1) SetValue((a - m_size * 0.5f) / (1 - m_size));
    }
}

void Scrollbar::OnDrag(const PointerEventData& e) {
    if (!IsInteractable() || m_size >= 1) return;
    RectTransform* track = Track();
    if (!track) return;
    float a = Along(track, e.position) - m_grabOffset;
    SetValue((a - m_size * 0.5f) / (1 - m_size));
}

void Scrollbar::OnEnable() {
    Selectable::OnEnable();
    m_value = Stepped(m_value);
    UpdateVisuals();
}

void Scrollbar::UpdateVisuals() {
    RectTransform* handle = handleRect.get();
    if (!handle) return;
    float lo = m_value * (1 - m_size), hi = lo + m_size;
    // Mirroring swaps the ends, so 0.1..0.3 becomes 0.7..0.9 and min stays below max.
    if (IsReversed(direction)) {
        float l = 1 - hi;
        hi = 1 - lo;
        lo = l;
    }
    Vector2 min = handle->anchorMin(), max = handle->anchorMax();
    if (IsHorizontal(direction)) {
        min.x = lo;
        max.x = hi;
    } else {
        min.y = lo;
        max.y = hi;
    }
    handle->SetAnchors(min, max);
}

} // namespace engine
