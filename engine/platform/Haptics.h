#pragma once
#include <memory>

namespace engine {

// The device's vibration motor, reduced to the two patterns the game plays. Whether the player wants
// vibration is the game's business: the platform plays whatever it is asked to.
enum class HapticPattern { Warning, LightImpact };
const char* HapticPatternName(HapticPattern pattern);

class Haptics {
public:
    virtual ~Haptics() = default;

    virtual void Play(HapticPattern pattern) = 0;

    // The process-wide one, set up at start-up (InstallDesktopServices); asking before that throws.
    static Haptics& Current();
    static void SetCurrent(std::unique_ptr<Haptics> haptics);
};

} // namespace engine
