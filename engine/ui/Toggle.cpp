/*
 * Holds an on/off state and mirrors it onto the graphic's enabled flag; listeners are told after
 * both have changed.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

namespace engine {

void Toggle::SetIsOn(bool on) {
    // Setting the current value again raises no event, so a listener may echo it back without
    // looping.
    if (on == m_isOn) return;
    SetIsOnWithoutNotify(on);
    onValueChanged.Raise(m_isOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    m_isOn = on;
    UpdateGraphic();
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!m_isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    UpdateGraphic();
}

void Toggle::UpdateGraphic() {
    if (Graphic* g = graphic.get()) g->setEnabled(m_isOn);
}

} // namespace engine
