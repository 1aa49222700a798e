#pragma once
// Content the game cannot run without (a scene, the garage canvas, the player's car, a design document
// that leaves nothing to race on) found missing while the game runs. Lower folders report it; the
// application shell ends the run on the message screen (exit 1 when unattended) instead of leaving a
// loading screen up for ever. Main thread only.
#include <string>

#include "engine/core/Event.h"

namespace drift {

class MissingContent {
public:
    // Logs the reason as an error; the first report of a run raises onReported, later ones only log.
    static void Report(const std::string& reason);
    static bool Reported();
    static const std::string& FirstReason();
    static engine::Event<const std::string&>& onReported();
    static void ResetForTests();
};

} // namespace drift
