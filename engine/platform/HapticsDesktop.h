#pragma once
#include <array>

#include "engine/platform/Haptics.h"

namespace engine {

// A desktop has no motor: each play is logged and counted per pattern, so tests and demos can see
// what a phone would have felt.
class HapticsDesktop : public Haptics {
public:
    void Play(HapticPattern pattern) override;

    int playCount(HapticPattern pattern) const { return m_counts[Index(pattern)]; }
    int totalPlayCount() const;
    void ResetCounts() { m_counts.fill(0); }

private:
    static constexpr int PATTERN_COUNT = 2;
    static size_t Index(HapticPattern pattern) { return static_cast<size_t>(pattern); }

    std::array<int, PATTERN_COUNT> m_counts{};
};

} // namespace engine
