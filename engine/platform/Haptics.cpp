#include "engine/platform/Haptics.h"

#include "engine/platform/HapticsDesktop.h"

namespace engine {

const char* HapticPatternName(HapticPattern pattern) {
    switch (pattern) {
    case HapticPattern::Warning: return "Warning";
    case HapticPattern::LightImpact: return "LightImpact";
    }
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
    if (!slot) slot = std::make_unique<HapticsDesktop>();
    return *slot;
}

void Haptics::SetCurrent(std::unique_ptr<Haptics> haptics) { Slot() = std::move(haptics); }

} // namespace engine
