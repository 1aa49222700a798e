/*
 * Raises buttonClickEvent as soon as a pointer goes down, without waiting for release, and
 * registers that event by name for templates to wire.
 */
#include "game/ui/GUITapCatcher.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/EventBindings.h"

namespace drift {

void GUITapCatcher::OnPointerDown(const engine::PointerEventData&) { buttonClickEvent.Raise(); }

void GUITapCatcher::Register() {
    auto b = engine::ComponentRegistry::Get().Add<GUITapCatcher>("GUITapCatcher");
    engine::EventField(b, "buttonClickEvent", &GUITapCatcher::buttonClickEvent);
}

} // namespace drift
