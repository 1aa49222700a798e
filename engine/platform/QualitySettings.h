#pragma once
#include "engine/core/Event.h"

namespace engine {

// The rendering-quality preset the game chose: 0 low, 1 high. The renderer reads the level when it
// sets up and listens for changes; the game only picks the index.
class QualitySettings {
public:
    static constexpr int LOW = 0;
    static constexpr int HIGH = 1;
    static constexpr int PRESET_COUNT = 2;

    static int GetQualityLevel();
    // Clamped to the presets. applyExpensiveChanges asks the renderer to rebuild costly resources
    // (render targets, anti-aliasing) at once instead of at its next convenient moment.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    static bool lastChangeWasExpensive();

    // Raised on every SetQualityLevel with the level and the expensive flag (also when the level is
    // unchanged: the game re-applies it after each scene load).
    static Event<int, bool> onQualityLevelChanged;

    static void ResetForTests();
};

} // namespace engine
