#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace drift {

class MainBottomPanel;

// The garage's big ride button: it acts as soon as the finger lands, so the same press, still held,
// becomes the first steering press and starts the race.
class HoldToRideButton : public engine::Component, public engine::IPointerDownHandler {
public:
    engine::Ref<MainBottomPanel> panel;

    void OnPointerDown(const engine::PointerEventData& e) override;

    static void Register();
};

} // namespace drift
