#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"

namespace drift {

// Turns every press on its area (a raycast-target graphic on the same object) into a click event
// wired in the template.
class GUITapCatcher : public engine::Component, public engine::IPointerDownHandler {
public:
    engine::Event<> buttonClickEvent;

    void OnPointerDown(const engine::PointerEventData& e) override;

    static void Register();
};

} // namespace drift
