// The daily challenge: one road per date for everybody, and the campaign left exactly as it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>

#include "engine/platform/SqlitePreferenceStorage.h"
#include "support/ChildProcess.h"
#include "support/JsonLines.h"

namespace fs = std::filesystem;

namespace {

class DailyTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("driftrails-daily-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<nlohmann::json> Play(const std::string& args, const fs::path& data) {
        auto r = testsupport::RunShell(std::string(DRIFTRAILS_EXE) + " --headless --autoplay --ads none " + args + " --data-dir " +
                            data.string() + " 2>/dev/null");
        EXPECT_EQ(r.exitCode, 0) << r.out;
        return testsupport::JsonLines(r.out);
    }
    static std::string Stored(const fs::path& data, const char* key) {
        engine::SqlitePreferenceStorage prefs(data);
        return prefs.GetString(key, "");
    }
    fs::path dir;
};

TEST_F(DailyTest, ADateHasOneRoadWhateverTheSeedOrTheSaves) {
    auto a = Play("--daily 2027-01-03 --seed 1", dir / "a");
    auto b = Play("--daily 2027-01-03 --seed 2", dir / "b");
    auto c = Play("--daily 2027-01-04 --seed 1", dir / "a");
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(a[0]["mode"], "Daily");
    EXPECT_EQ(a[0]["road"], b[0]["road"]);
    EXPECT_NE(a[0]["road"], c[0]["road"]);
    // The road of a date is pinned: the same on every build and platform.
    EXPECT_EQ(a[0]["road"], "3d82c7827d8e20ae");
    EXPECT_EQ(a[0]["track"], 7); // the design data's track settings
    EXPECT_FALSE(a[0]["advanced"].get<bool>());
}

TEST_F(DailyTest, TheCampaignsTrackRecordAndProgressStayAsTheyWere) {
    const fs::path data = dir / "player";
    // A campaign race first: the player is on track 2 with a stored road.
    auto campaign = Play("--seed 5", data);
    ASSERT_EQ(campaign.size(), 1u);
    const std::string record = Stored(data, "currentTrackGeneratedData");
    auto save = nlohmann::json::parse(Stored(data, "user_saved_data"));
    ASSERT_FALSE(record.empty());

    auto daily = Play("--daily 2027-01-03 --seed 9 --races 2", data);
    ASSERT_EQ(daily.size(), 2u);
    EXPECT_EQ(Stored(data, "currentTrackGeneratedData"), record);
    auto after = nlohmann::json::parse(Stored(data, "user_saved_data"));
    // Only the wallet and the lifetime tallies moved: the daily pays its reward in gems.
    EXPECT_GT(after["hardMoney"].get<int>(), save["hardMoney"].get<int>());
    for (const char* key : {"hardMoney", "totalGemsCounter", "totalBallsCounter", "totalZombiesCounter"})
        after[key] = save[key];
    EXPECT_EQ(after.dump(), save.dump());
    EXPECT_TRUE(fs::exists(data / "replays" / "daily-20822-best.drr"));

    // And the campaign goes on where it was.
    auto next = Play("--seed 6", data);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0]["track"], campaign[0]["track"].get<int>() + (campaign[0]["advanced"].get<bool>() ? 1 : 0));
    EXPECT_EQ(next[0]["mode"], "OneWay");
}

TEST_F(DailyTest, AWrongDateIsRefusedBeforeAnythingIsWritten) {
    for (const char* date : {"2027-02-30", "2027-1-3", "yesterday", "2027-01-03x"}) {
        auto r = testsupport::RunShell(std::string(DRIFTRAILS_EXE) + " --headless --daily " + date + " --data-dir " +
                            (dir / "none").string() + " 2>/dev/null");
        EXPECT_EQ(r.exitCode, 2) << date;
    }
    EXPECT_FALSE(fs::exists(dir / "none"));
}

} // namespace
