#pragma once

namespace engine {

// The rendering-quality presets: 0 (low) and 1 (high). A preset sets the 3D resolution scale,
// the particle budget per system and the anti-aliasing of render targets.
class QualitySettings {
public:
    struct Preset {
        float resolutionScale;
        int particleBudget;
        int antiAliasing; // samples for render targets made while it is current
    };

    static int GetQualityLevel();
    // Clamped to the known presets. Everything applies from the next frame; the argument is kept
    // for callers that distinguish expensive changes (all of these are cheap here).
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
    static int presetCount();
    static const Preset& current();
    static const Preset& preset(int level);

    static float resolutionScale() { return current().resolutionScale; }
    static int particleBudget() { return current().particleBudget; }
    static int antiAliasing() { return current().antiAliasing; }
};

} // namespace engine
