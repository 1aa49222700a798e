// The shipped sounds: every one the game names loads, none reaches full scale, the loops join
// without a click, and the set stays small.
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/content/Resources.h"
#include "game/util/Sounds.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

TEST(SoundsContentTest, EverySoundLoadsBelowFullScaleAndTheLoopsAreSeamless) {
    engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
    for (const char* path : drift::Sounds::ALL) {
        auto clip = engine::Audio::Get().LoadClip(path);
        ASSERT_TRUE(clip) << path;
        float peak = 0;
        for (size_t i = 0; i < clip->samples.size(); ++i)
            peak = std::max(peak, std::fabs(clip->sample(i)));
        EXPECT_LT(peak, 0.9f) << path << " leaves no headroom";
        EXPECT_GT(peak, 0.05f) << path << " is nearly silent";
    }
    for (const char* path : drift::Sounds::LOOPS) {
        auto clip = engine::Audio::Get().LoadClip(path);
        ASSERT_TRUE(clip && clip->channels == 1) << path;
        const auto& x = clip->samples;
        // The seam may step no further than the sound's own steps inside the loop usually do.
        std::vector<int> steps;
        for (size_t i = 1; i < x.size(); ++i)
            steps.push_back(std::abs(x[i] - x[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 99 / 100), steps.end());
        int usual = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(x.front() - x.back()), usual) << path;
    }
}

TEST(SoundsContentTest, TheWholeSetIsWellUnderTwoMegabytes) {
    uintmax_t total = 0;
    for (auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(DRIFT_SOURCE_ASSETS) / "ResAB/Sounds"))
        total += e.file_size();
    EXPECT_LT(total, 1500u * 1024);
}

} // namespace
