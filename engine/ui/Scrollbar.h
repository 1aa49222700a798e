#pragma once
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UITypes.h"

namespace engine {

class RectTransform;

// A handle sliding along a track: value 0..1 is the handle's position, size 0..1 its length as a
// share of the track. The track is the handle's parent rectangle (or the scroll bar's own).
// Dragging the handle moves it with the finger; pressing the track jumps the handle there.
class Scrollbar : public Selectable, public IDragHandler {
public:
    UIDirection direction = UIDirection::LeftToRight;
    Ref<RectTransform> handleRect;
    int numberOfSteps = 0; // 0 or 1: continuous
    Event<float> onValueChanged;

    float value() const { return m_value; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float size() const { return m_size; }
    void SetSize(float s);

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEnable() override;

private:
    friend void RegisterUIComponents();
    RectTransform* Track() const;
    float Along(RectTransform* track, Vector2 screen) const; // 0..1 along the track
    float Stepped(float v) const;
    void UpdateVisuals();

    float m_value = 0;
    float m_size = 0.2f;
    float m_grabOffset = 0; // share of the track between the press and the handle centre
};

} // namespace engine
