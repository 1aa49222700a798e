/*
 * Checks the unit conversions against known pairs, such as one turn per second being 60 rpm, and a
 * running mean over a fixed number of slots.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "game/util/Utils.h"

using drift::Utils;

TEST(Utils, UnitConversions) {
    EXPECT_NEAR(2 * std::numbers::pi_v<float> * Utils::RadPerSecToRpmRatio, 60.f, 1e-4f);
    EXPECT_NEAR(Utils::RadPerSecToRpmRatio * Utils::RpmToRadPerSecRatio, 1.f, 1e-6f);
    EXPECT_NEAR(Utils::KmPerHToMperSec(36.f), 10.f, 1e-5f);
    EXPECT_NEAR(Utils::KmPerHToMperSec(-180.f), -50.f, 1e-4f);
}

TEST(Utils, AverageCountsUnwrittenSlotsAsZeroAndWraps) {
    Utils::Average fps(30);
    EXPECT_FLOAT_EQ(fps.average(), 0);
    // The mean divides by all 30 slots from the start, so one value of 60 gives 60 / 30 = 2.
    EXPECT_FLOAT_EQ(fps.AddValue(60), 2);
    EXPECT_FLOAT_EQ(fps.average(), 2);

    Utils::Average window(3);
    for (float v : {3.f, 3.f, 3.f}) window.AddValue(v);
    EXPECT_FLOAT_EQ(window.average(), 3);
    // The fourth value replaces the first.
    EXPECT_FLOAT_EQ(window.AddValue(6), 4);
    // The window goes from 3, 3, 6 to 3, 6, 6, so the mean is 15 / 3 = 5.
    EXPECT_FLOAT_EQ(window.AddValue(6), 5);
    EXPECT_FLOAT_EQ(window.AddValue(6), 6);
    EXPECT_FLOAT_EQ(window.AddValue(0), 4);
}

TEST(Utils, AverageOfNoSlotsActsAsOneSlot) {
    // A size of zero or less becomes one slot, which avoids dividing by zero and makes the mean
    // equal to the latest value.
    for (int size : {0, -5}) {
        Utils::Average average(size);
        EXPECT_FLOAT_EQ(average.AddValue(5), 5) << size;
        EXPECT_FLOAT_EQ(average.AddValue(7), 7) << size;
    }
}
