/*
 * Checks the helpers that need no scene: place names, stepping towards a target, tolerance
 * comparison and random choice. The random tests share one global generator and seed it first, so
 * their counts repeat from run to run. Weighted choices go through Draw, which counts the picked
 * ids; as no list uses id 0, a count under 0 would mean that the default Entry came back.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/util/UtilsCommon.h"

using drift::UtilsCommon;

TEST(UtilsCommon, GetPlaceString) {
    struct Case {
        int place;
        const char* text;
    } cases[] = {{1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"},
                 {12, "12th"}, {21, "21th"}, {22, "22th"}, {0, "0th"}, {-1, "-1th"}};
    for (const auto& c : cases) EXPECT_EQ(UtilsCommon::GetPlaceString(c.place), c.text) << c.place;
}

TEST(UtilsCommon, MoveToStepsTowardsTheTargetWhateverTheSignOfSpeed) {
    // The step is the size of speed times deltaTime, and it stops at the target. With 5 * 0.1 =
    // 0.5, going from 0 to 1 gives 0.5, while a target of 0.4 is closer than one step and is
    // returned as it is. A deltaTime of 0 leaves the value unchanged.
    struct Case {
        float current, target, deltaTime, speed, expected;
    } cases[] = {
        {0, 1, 0.1f, 5, 0.5f},   {0, 0.4f, 0.1f, 5, 0.4f}, {0, 1, 0.1f, -5, 0.5f}, {1, 0, 0.1f, 5, 0.5f},
        {0, -1, 0.1f, -5, -0.5f}, {0, 0.5f, 0.1f, 5, 0.5f}, {2, 2, 0.1f, 5, 2},     {0, 1, 0, 5, 0},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(UtilsCommon::MoveTo(c.current, c.target, c.deltaTime, c.speed), c.expected)
            << c.current << " -> " << c.target << " dt " << c.deltaTime << " speed " << c.speed;
    }
}

TEST(UtilsCommon, IsAproxEqualIsStrict) {
    EXPECT_TRUE(UtilsCommon::IsAproxEqual(1.f, 1.00005f, 0.0001f));
    EXPECT_TRUE(UtilsCommon::IsAproxEqual(-3.f, -3.f, 0.0001f));
    // The difference is exactly 0.5 in binary, so this checks the boundary itself. For the same
    // reason a tolerance of 0 rejects even equal numbers.
    EXPECT_FALSE(UtilsCommon::IsAproxEqual(1.f, 1.5f, 0.5f));
    EXPECT_FALSE(UtilsCommon::IsAproxEqual(1.f, 1.f, 0.f));
}

TEST(UtilsCommon, TryProbabilityPercent) {
    engine::Random::Seed(11);
    int hitsAtHalf = 0;
    for (int i = 0; i < 2000; ++i) {
        // The end points must hold for every draw, so they are repeated in the loop: a comparison
        // off by one at either end could slip through a single try.
        EXPECT_FALSE(UtilsCommon::TryProbabilityPercent(0));
        EXPECT_TRUE(UtilsCommon::TryProbabilityPercent(100));
        if (UtilsCommon::TryProbabilityPercent(50)) ++hitsAtHalf;
    }
    // The mean is 1000 and the standard deviation about 22, so the limits lie more than six
    // deviations away and do not depend on a lucky seed.
    EXPECT_GT(hitsAtHalf, 850);
    EXPECT_LT(hitsAtHalf, 1150);
}

TEST(UtilsCommon, GetRandomPicksEveryElementAndEmptyGivesTheEmptyValue) {
    // An empty list gives the element type's value-initialised value, here 0, empty text and null.
    EXPECT_EQ(UtilsCommon::GetRandom(std::vector<int>{}), 0);
    EXPECT_EQ(UtilsCommon::GetRandom(std::vector<std::string>{}), "");
    EXPECT_EQ(UtilsCommon::GetRandom(std::vector<const int*>{}), nullptr);

    engine::Random::Seed(3);
    const std::vector<std::string> list{"a", "b", "c"};
    std::map<std::string, int> seen;
    for (int i = 0; i < 300; ++i) ++seen[UtilsCommon::GetRandom(list)];
    ASSERT_EQ(seen.size(), 3u);
    // Each element is expected about 100 times in 300 draws, so 60 leaves wide room for chance but
    // still catches a skewed choice.
    for (const auto& [value, count] : seen) EXPECT_GT(count, 60) << value;
}

namespace {
struct Entry {
    int id = 0;
    float weight = 0;
    // Needed by the checks below that compare a pick with Entry{}.
    bool operator==(const Entry&) const = default;
};
float WeightOf(const Entry& e) { return e.weight; }

std::map<int, int> Draw(const std::vector<Entry>& list, std::span<const Entry> excluded, int draws) {
    std::map<int, int> counts;
    for (int i = 0; i < draws; ++i) ++counts[UtilsCommon::GetRandom(list, WeightOf, excluded).id];
    return counts;
}
} // namespace

TEST(UtilsCommon, WeightedGetRandomFollowsTheWeights) {
    engine::Random::Seed(42);
    const std::vector<Entry> list{{1, 1}, {2, 2}, {3, 7}};
    const int draws = 20000;
    auto counts = Draw(list, {}, draws);
    // The weights add up to 10, so the shares are 0.1, 0.2 and 0.7. With 20000 draws the standard
    // deviation is below 0.004, well inside the tolerance of 0.02.
    EXPECT_NEAR(counts[1] / double(draws), 0.1, 0.02);
    EXPECT_NEAR(counts[2] / double(draws), 0.2, 0.02);
    EXPECT_NEAR(counts[3] / double(draws), 0.7, 0.02);
    EXPECT_EQ(counts.count(0), 0u);

    // An excluded entry must leave the total as well as the choice: the weights 1 and 2 now share
    // 3, giving 1/3 and 2/3.
    const Entry withoutThird[] = {list[2]};
    counts = Draw(list, withoutThird, draws);
    EXPECT_EQ(counts.count(3), 0u);
    EXPECT_NEAR(counts[1] / double(draws), 1.0 / 3, 0.02);
    EXPECT_NEAR(counts[2] / double(draws), 2.0 / 3, 0.02);

    // Same seed, same picks: the engine's generator is the only source.
    engine::Random::Seed(5);
    auto first = Draw(list, {}, 50);
    engine::Random::Seed(5);
    EXPECT_EQ(Draw(list, {}, 50), first);
}

TEST(UtilsCommon, WeightedGetRandomTiesGoToTheEarlierElement) {
    engine::Random::Seed(9);
    // A zero weight after a positive one shares its running sum, so the earlier element takes the tie.
    auto counts = Draw({{1, 1}, {2, 0}, {3, 1}}, {}, 5000);
    // The running sums are 1, 1 and 2: a draw up to 1 stops at id 1 and a larger one goes on to id
    // 3, so id 2 is not reached.
    EXPECT_EQ(counts.count(2), 0u);
    EXPECT_GT(counts[1], 2000);
    EXPECT_GT(counts[3], 2000);

    // All weights zero: every draw is 0, which the first eligible element already reaches.
    const std::vector<Entry> zeros{{1, 0}, {2, 0}, {3, 0}};
    EXPECT_EQ(Draw(zeros, {}, 100), (std::map<int, int>{{1, 100}}));
    // Excluding the first entry passes the tie to the next one, so all 100 draws move to id 2.
    const Entry firstOut[] = {zeros[0]};
    EXPECT_EQ(Draw(zeros, firstOut, 100), (std::map<int, int>{{2, 100}}));
}

TEST(UtilsCommon, WeightedGetRandomEmptyValueCases) {
    const std::vector<Entry> list{{1, 1}, {2, 2}};
    // Excluding every entry has to act like an empty list and give the default value.
    const Entry all[] = {list[0], list[1]};
    EXPECT_EQ(UtilsCommon::GetRandom(list, WeightOf, all), Entry{});
    EXPECT_EQ(UtilsCommon::GetRandom(std::vector<Entry>{}, WeightOf), Entry{});
    // The getter may return any number type.
    const std::vector<int> ints{4, 5};
    // This array holds the excluded value 4, which leaves 5 as the only candidate.
    const int onlyFive[] = {4};
    EXPECT_EQ(UtilsCommon::GetRandom(ints, [](int) { return 1; }, onlyFive), 5);
}
