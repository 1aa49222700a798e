#pragma once

namespace engine {

// SIGTERM and SIGINT ask the application to quit through its normal quit path (progress saved,
// preferences committed) instead of ending the process on the spot. A second signal of either kind
// ends the process at once, so a game stuck in a frame can still be stopped.
class Signals {
public:
    static void InstallQuitHandlers();
    static bool QuitRequested();
    // Test support: forget a received signal.
    static void ClearForTests();
};

} // namespace engine
