// A seed must play the same road in the desktop and the browser build, whose standard libraries
// map generator words to numbers differently: the engine's own mapping must equal the desktop's.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

namespace {

TEST(Random, SameNumbersAsTheDesktopLibraryForTheSameSeed) {
    struct Range {
        int lo, hi; // [lo, hi)
    };
    const Range ranges[] = {{0, 1}, {0, 2}, {0, 3}, {-5, 5}, {0, 7}, {1, 100}, {0, 1 << 30}, {INT_MIN, INT_MAX}, {-3, 0x7ffffff0}};
    for (unsigned seed : {0u, 3u, 17u, 123456789u}) {
        engine::Random::Seed(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 20000; ++i) {
            const Range& r = ranges[i % std::size(ranges)];
            if (i % 3 == 0) {
                float expected = std::uniform_real_distribution<float>(0.f, std::nextafter(1.f, 2.f))(reference);
                ASSERT_EQ(engine::Random::value(), expected) << "seed " << seed << " draw " << i;
            } else {
                int expected = std::uniform_int_distribution<int>(r.lo, r.hi - 1)(reference);
                ASSERT_EQ(engine::Random::Range(r.lo, r.hi), expected) << "seed " << seed << " draw " << i;
            }
        }
    }
}

} // namespace
