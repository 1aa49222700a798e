#pragma once
#include "engine/math/Vector2.h"

#include <optional>
#include <string>

namespace engine {
class GameObject;
}

namespace drift {

// Where a named button is on screen, for code that presses the real buttons as a player would
// (the autopilot, end-to-end tests).
class ButtonLocator {
public:
    // The centre, in pixels from the bottom-left, of the first active object of that name that can
    // be pressed (an interactable button or the ride button) with nothing over it; nullopt when none
    // is on screen.
    static std::optional<engine::Vector2> ScreenCenterOf(const std::string& objectName);
    // The centre of this object when a press there would reach it.
    static std::optional<engine::Vector2> PressableCenter(engine::GameObject* go);
};

} // namespace drift
