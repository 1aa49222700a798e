/*
 * Maps a pointer position along the rectangle to a value and shows the value through the anchors
 * of the fill and the handle. Press and drag share one path: SetFromPointer yields a share of the
 * length, SetNormalizedValue turns it into a value, and SetValue clamps, redraws and raises the
 * event if the stored value changed.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::Clamped(float v) const {
    // minValue may be the larger one, which flips the slider's sense, so the limits are sorted
    // before clamping.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = Mathf::Clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    float old = m_value;
    SetValueWithoutNotify(v);
    // Compared after clamping and rounding: with wholeNumbers, going from 3.2 to 3.4 stores 3 both
    // times and raises nothing.
    if (m_value != old) onValueChanged.Raise(m_value);
}

void Slider::SetValueWithoutNotify(float v) {
    m_value = Clamped(v);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    if (minValue == maxValue) return 0;
    return Mathf::InverseLerp(minValue, maxValue, m_value);
}

void Slider::SetNormalizedValue(float n) { SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(n))); }

void Slider::SetFromPointer(Vector2 screen) {
    RectTransform* rt = gameObject()->GetComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->rect();
    Vector2 l = rt->ScreenToLocal(screen);
    bool horizontal = IsHorizontal(direction);
    float len = horizontal ? r.width : r.height;
    if (len <= 0) return;
    float n = horizontal ? (l.x - r.x) / len : (l.y - r.y) / len;
    n = Mathf::Clamp01(n);
    if (IsReversed(direction)) n = 1 - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    m_value = Clamped(m_value);
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool horizontal = IsHorizontal(direction);
    int axis = horizontal ? 0 : 1;
    auto set = [](Vector2& v, int a, float x) { (a == 0 ? v.x : v.y) = x; };
    // Reversed, the fill grows from the far end: n = 0.3 spans 0.7 to 1 and the handle sits at
    // 0.7. Anchors on the other axis are kept.
    if (RectTransform* fill = fillRect.get()) {
        Vector2 lo = fill->anchorMin(), hi = fill->anchorMax();
        set(lo, axis, IsReversed(direction) ? 1 - n : 0);
        set(hi, axis, IsReversed(direction) ? 1 : n);
        fill->SetAnchors(lo, hi);
    }
    if (RectTransform* handle = handleRect.get()) {
        float at = IsReversed(direction) ? 1 - n : n;
        Vector2 lo = handle->anchorMin(), hi = handle->anchorMax();
        set(lo, axis, at);
        set(hi, axis, at);
        handle->SetAnchors(lo, hi);
    }
}

} // namespace engine
