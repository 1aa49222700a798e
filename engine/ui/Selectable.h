#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Graphic;

// The pressable base of Button, Toggle, Slider and Scrollbar: an interactable flag, and the
// pressed look (a tint on the target graphic and a scale of the object while held).
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic; // the Graphic on the same object when unset
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float pressedScale = 1.f;

    // Its own flag and every CanvasGroup above it.
    bool IsInteractable() const;
    bool isPressed() const { return m_pressed; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

protected:
    Graphic* ResolveTargetGraphic() const;
    void UpdateVisualState();

private:
    void Release();

    bool m_pressed = false;
    bool m_scaled = false;
    Vector3 m_scaleBeforePress;
};

} // namespace engine
