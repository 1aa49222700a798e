// The autopilot plays whole races of the real game headless and reports each in one JSON line.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/ChildProcess.h"
#include "support/JsonLines.h"

namespace fs = std::filesystem;

namespace {

class AutoplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("driftrails-autoplay-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The JSON lines of a run's standard output (the log goes to the data directory).
    std::vector<nlohmann::json> Run(const std::string& args, int& exitCode, std::string& out) {
        auto r = testsupport::RunShell(std::string(DRIFTRAILS_EXE) + " " + args + " --data-dir " + dir.string() + " 2>/dev/null");
        exitCode = r.exitCode;
        out = r.out;
        return testsupport::JsonLines(r.out);
    }
    fs::path dir;
};

TEST_F(AutoplayTest, ARaceOnTrackOneEndsWithOneSummaryLineAndTheProgramQuits) {
    int code = -1;
    std::string out;
    auto lines = Run("--headless --autoplay --seed 1", code, out);
    EXPECT_EQ(code, 0) << out;
    ASSERT_EQ(lines.size(), 1u) << out;
    const auto& r = lines[0];
    for (const char* key : {"race", "track", "mode", "stars", "score", "target", "place", "hp", "gems", "tricks",
                            "advanced", "saved", "seconds", "seed"})
        EXPECT_TRUE(r.contains(key)) << key;
    EXPECT_EQ(r["race"], 1);
    EXPECT_EQ(r["track"], 1);
    EXPECT_EQ(r["mode"], "OneWay");
    EXPECT_EQ(r["seed"], 1);
    EXPECT_GE(r["stars"].get<int>(), 1);
    EXPECT_LE(r["stars"].get<int>(), 3);
    for (const char* trick : {"CloseCall", "NearMiss", "Ball", "Zombie"}) EXPECT_TRUE(r["tricks"].contains(trick));
    // A race on track 1 takes about half a minute of game time.
    EXPECT_GT(r["seconds"].get<double>(), 15.0);
    EXPECT_LT(r["seconds"].get<double>(), 90.0);
    EXPECT_EQ(r["advanced"].get<bool>(), r["stars"] == 3 && r["hp"].get<int>() > 0);
    EXPECT_TRUE(r["saved"].get<bool>());
    // It quit through the normal path right after its race.
    EXPECT_NE(out.find("frames: "), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "prefs.sqlite3"));
}

// The default player mostly gets three stars on the first track and meets the traffic on the way; a
// weak one is hit more. Same seeds for both, so the difference is the skill.
TEST_F(AutoplayTest, TheDefaultSkillPlaysTrackOneWellAndAWeakOneWorse) {
    int threeStars = 0, botTricks = 0, hpStrong = 0, hpWeak = 0;
    for (int seed = 1; seed <= 6; ++seed) {
        int code = -1;
        std::string out;
        fs::remove_all(dir);
        auto strong = Run("--headless --autoplay --seed " + std::to_string(seed), code, out);
        ASSERT_EQ(strong.size(), 1u) << out;
        threeStars += strong[0]["stars"] == 3;
        botTricks += strong[0]["tricks"]["CloseCall"].get<int>() + strong[0]["tricks"]["NearMiss"].get<int>();
        hpStrong += strong[0]["hp"].get<int>();
        fs::remove_all(dir);
        auto weak = Run("--headless --autoplay --autoplay-skill 0 --seed " + std::to_string(seed), code, out);
        ASSERT_EQ(weak.size(), 1u) << out;
        hpWeak += weak[0]["hp"].get<int>();
    }
    EXPECT_GE(threeStars, 5);
    EXPECT_GE(botTricks, 3) << "the autopilot never passed close to a bot";
    EXPECT_GT(hpStrong, hpWeak);
}

TEST_F(AutoplayTest, ASkillOutsideZeroToOneIsAnError) {
    int code = -1;
    std::string out;
    Run("--headless --autoplay --autoplay-skill 1.5", code, out);
    EXPECT_EQ(code, 2);
}

} // namespace
