#include "engine/ui/Button.h"

namespace engine {

void Button::OnPointerClick(const PointerEventData&) { Click(); }

void Button::Click() {
    if (isActiveAndEnabled() && IsInteractable()) onClick.Raise();
}

} // namespace engine
