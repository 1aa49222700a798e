#pragma once
#include <string>

namespace drift {

// The screen a windowed run shows when it cannot start (no content, an unknown first scene): the
// reason on a plain background, until the player closes the window.
class StartupFailureScene {
public:
    static constexpr const char* SCENE_NAME = "StartupFailure";
    static void Register(const std::string& message);
};

} // namespace drift
