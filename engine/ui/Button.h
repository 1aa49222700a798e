#pragma once
#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

// Raises onClick when pressed and released on it while interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> onClick;
    // Every click of every button, just before its own onClick: for app-wide reactions (the click sound).
    static inline Event<Button*> onAnyClick;

    void OnPointerClick(const PointerEventData& e) override;
    // A click from code (keyboard shortcuts, tests); ignored when not interactable.
    void Click();
};

} // namespace engine
