/*
 * Switches a pair of buttons, and two lists of extra objects, between two opposite states. No
 * separate flag is kept: SetActiveState writes the state into the active button's own object, and
 * IsActiveState reads it back from there. Clicks are heard between OnEnable and OnDisable, and
 * each click handler asks for the opposite state.
 */
#include "game/ui/DoubleButton.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"

namespace drift {

bool DoubleButton::IsActiveState() const {
    engine::Button* b = activeStateButton.get();
    // Without an active button this reads as false, even right after SetActiveState(true).
    return b && b->gameObject()->activeSelf();
}

void DoubleButton::SetActiveState(bool active) {
    if (engine::Button* b = activeStateButton.get()) b->gameObject()->SetActive(active);
    for (auto& go : additionalActiveObjects)
        if (go) go->SetActive(active);
    if (engine::Button* b = passiveStateButton.get()) b->gameObject()->SetActive(!active);
    for (auto& go : additionalPassiveObjects)
        if (go) go->SetActive(!active);
}

void DoubleButton::OnActiveButtonClick() { SetActiveState(false); }

void DoubleButton::OnPassiveButtonClick() { SetActiveState(true); }

void DoubleButton::Listen(bool on) {
    // Remove is given a freshly bound delegate, not a stored one, so the match rests on the same
    // method and object being bound here both times.
    auto active = engine::Action::Bind<&DoubleButton::OnActiveButtonClick>(this);
    auto passive = engine::Action::Bind<&DoubleButton::OnPassiveButtonClick>(this);
    if (engine::Button* b = activeStateButton.get()) on ? b->onClick.Subscribe(active) : b->onClick.Remove(active);
    if (engine::Button* b = passiveStateButton.get()) on ? b->onClick.Subscribe(passive) : b->onClick.Remove(passive);
}

void DoubleButton::OnEnable() { Listen(true); }

void DoubleButton::OnDisable() { Listen(false); }

void DoubleButton::Register() {
    engine::ComponentRegistry::Get()
        .Add<DoubleButton>("DoubleButton")
        .Field("activeStateButton", &DoubleButton::activeStateButton)
        .Field("passiveStateButton", &DoubleButton::passiveStateButton)
        .Field("additionalActiveObjects", &DoubleButton::additionalActiveObjects)
        .Field("additionalPassiveObjects", &DoubleButton::additionalPassiveObjects);
}

} // namespace drift
