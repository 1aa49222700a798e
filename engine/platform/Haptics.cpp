/*
 * Holds the process-wide Haptics object in one slot that SetCurrent fills and Current reads, and
 * gives patterns printable names.
 */
#include "engine/platform/Haptics.h"

#include "engine/core/Error.h"

namespace engine {

const char* HapticPatternName(HapticPattern pattern) {
    switch (pattern) {
    case HapticPattern::Warning: return "Warning";
    case HapticPattern::LightImpact: return "LightImpact";
    }
    // Reached only for values outside the enum; callers still get a valid string.
    return "Warning";
}

namespace {
std::unique_ptr<Haptics>& Slot() {
    static std::unique_ptr<Haptics> current;
    return current;
}
} // namespace

Haptics& Haptics::Current() {
    auto& slot = Slot();
    if (!slot) throw Error("Haptics used before the platform services were set up");
    return *slot;
}

void Haptics::SetCurrent(std::unique_ptr<Haptics> haptics) { Slot() = std::move(haptics); }

} // namespace engine
