#pragma once
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UITypes.h"

namespace engine {

class RectTransform;

// A value between minValue and maxValue set by pressing or dragging along the slider's
// rectangle. fillRect is stretched up to the value and handleRect placed at it.
class Slider : public Selectable, public IDragHandler {
public:
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    UIDirection direction = UIDirection::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    float value() const { return m_value; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEnable() override;

private:
    friend void RegisterUIComponents();
    float Clamped(float v) const;
    void SetFromPointer(Vector2 screen);
    void UpdateVisuals();

    float m_value = 0;
};

} // namespace engine
