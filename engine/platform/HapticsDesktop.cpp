/*
 * Logs each requested pattern and counts it under its enum value, so a new pattern needs a larger
 * PATTERN_COUNT.
 */
#include "engine/platform/HapticsDesktop.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

void HapticsDesktop::Play(HapticPattern pattern) {
    ++m_counts[Index(pattern)];
    Log::Info(std::string("Haptic ") + HapticPatternName(pattern) + " (desktop)");
}

int HapticsDesktop::totalPlayCount() const {
    int total = 0;
    for (int n : m_counts) total += n;
    return total;
}

} // namespace engine
