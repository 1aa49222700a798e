/*
 * Pointer and code clicks pass one check, then raise the shared event first.
 */
#include "engine/ui/Button.h"

namespace engine {

void Button::OnPointerClick(const PointerEventData&) { Click(); }

void Button::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onAnyClick.Raise(this);
    onClick.Raise();
}

} // namespace engine
