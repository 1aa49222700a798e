/*
 * Passes pointer-down straight to the bottom panel's ride handler, without waiting for release,
 * and ignores the press if no panel is wired.
 */
#include "game/ui/HoldToRideButton.h"

#include "engine/content/ComponentRegistry.h"
#include "game/ui/MainBottomPanel.h"

namespace drift {

void HoldToRideButton::OnPointerDown(const engine::PointerEventData&) {
    if (MainBottomPanel* p = panel.get()) p->OnHoldToRideButtonClick();
}

void HoldToRideButton::Register() {
    engine::ComponentRegistry::Get()
        .Add<HoldToRideButton>("HoldToRideButton")
        .Field("panel", &HoldToRideButton::panel);
}

} // namespace drift
