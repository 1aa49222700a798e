#pragma once

namespace drift {

// Whether the developer's tools are on screen (the log console button, the tuning button, the speed
// readout): on in debug builds and with --dev, hidden from players otherwise.
class DevTools {
public:
    static bool Enabled() { return s_enabled; }
    static void SetEnabled(bool enabled) { s_enabled = enabled; }

private:
#ifdef NDEBUG
    static inline bool s_enabled = false;
#else
    static inline bool s_enabled = true;
#endif
};

} // namespace drift
