#include "engine/render/QualitySettings.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Low renders the 3D scene at three quarters of the window's resolution (UI stays sharp) and
// keeps fewer smoke puffs alive.
constexpr QualitySettings::Preset kPresets[] = {
    {0.75f, 200, 1},
    {1.0f, 1000, 2},
};
int g_level = 1;
} // namespace

int QualitySettings::GetQualityLevel() { return g_level; }

void QualitySettings::SetQualityLevel(int level, bool /*applyExpensiveChanges*/) {
    int clamped = std::clamp(level, 0, presetCount() - 1);
    if (clamped != level) Log::Warning("Quality level " + std::to_string(level) + " does not exist; using " +
                                       std::to_string(clamped));
    g_level = clamped;
}

int QualitySettings::presetCount() { return int(std::size(kPresets)); }
const QualitySettings::Preset& QualitySettings::current() { return kPresets[g_level]; }
const QualitySettings::Preset& QualitySettings::preset(int level) {
    return kPresets[std::clamp(level, 0, presetCount() - 1)];
}

} // namespace engine
