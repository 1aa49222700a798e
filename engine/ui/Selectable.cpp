/*
 * Tracks a press and shows it as a tint on a graphic and a scale on the object. The handlers
 * change the state and then call UpdateVisualState, which also runs in LateUpdate, so a change to
 * the flag or to a CanvasGroup above shows without any notice.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (Transform* t = transform(); t; t = t->parent())
        for (auto& c : t->gameObject()->components())
            if (auto* g = ComponentCast<CanvasGroup>(c.get()); g && g->enabled() && !g->interactable) return false;
    return true;
}

Graphic* Selectable::ResolveTargetGraphic() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject()->GetComponent<Graphic>();
}

void Selectable::UpdateVisualState() {
    Graphic* g = ResolveTargetGraphic();
    if (!g) return;
    if (!IsInteractable()) g->tint = disabledColor;
    else if (m_pressed) g->tint = pressedColor;
    else g->tint = normalColor;
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    m_pressed = true;
    // A second press before the release must not save the already scaled size as the original, so
    // m_scaled guards it.
    if (pressedScale != 1.f && !m_scaled) {
        m_scaleBeforePress = transform()->localScale();
        transform()->setLocalScale(m_scaleBeforePress * pressedScale);
        m_scaled = true;
    }
    UpdateVisualState();
}

void Selectable::OnPointerUp(const PointerEventData&) { Release(); }

// Does not ask IsInteractable, so an object that stops being interactable while held still gets
// its scale back.
void Selectable::Release() {
    m_pressed = false;
    if (m_scaled) {
        transform()->setLocalScale(m_scaleBeforePress);
        m_scaled = false;
    }
    UpdateVisualState();
}

void Selectable::OnEnable() { UpdateVisualState(); }

void Selectable::OnDisable() { Release(); }

void Selectable::LateUpdate() { UpdateVisualState(); }

} // namespace engine
