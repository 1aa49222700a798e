#pragma once
#include <optional>
#include <string>

#include "engine/math/Vector2.h"

namespace drift {

// Where a named button is on screen, for code that presses the real buttons as a player would
// (the autopilot, end-to-end tests).
class ButtonLocator {
public:
    // The centre, in pixels from the bottom-left, of the first active object of that name that can
    // be pressed (an interactable button or the ride button); nullopt when none is on screen.
    static std::optional<engine::Vector2> ScreenCenterOf(const std::string& objectName);
};

} // namespace drift
