/*
 * Plays haptic patterns on the desktop implementation and checks both traces they leave, the
 * counters and the log lines.
 */
#include <gtest/gtest.h>

#include "engine/platform/HapticsDesktop.h"
#include "support/LogCapture.h"

using engine::HapticPattern;
using engine::Haptics;
using engine::HapticsDesktop;

namespace {

TEST(HapticsDesktopTest, CountsEachPatternApartAndLogsEveryPlay) {
    HapticsDesktop haptics;
    LogCapture log;
    haptics.Play(HapticPattern::Warning);
    haptics.Play(HapticPattern::LightImpact);
    haptics.Play(HapticPattern::LightImpact);
    EXPECT_EQ(haptics.playCount(HapticPattern::Warning), 1);
    EXPECT_EQ(haptics.playCount(HapticPattern::LightImpact), 2);
    // The total adds up the patterns, here 1 + 2 = 3.
    EXPECT_EQ(haptics.totalPlayCount(), 3);
    EXPECT_EQ(log.Count("Haptic Warning (desktop)"), 1);
    EXPECT_EQ(log.Count("Haptic LightImpact (desktop)"), 2);

    // Checked last, since it wipes the counts read above.
    haptics.ResetCounts();
    EXPECT_EQ(haptics.totalPlayCount(), 0);
}

} // namespace
