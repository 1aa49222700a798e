// The daily challenge: one road per date for everybody, and the campaign left exactly as it was.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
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

// The player's way in: the garage's DAILY button, a race, COPY and PASTE of that run on the result
// screen, the reward, and the campaign's garage again, its track record and progress untouched.
TEST_F(DailyTest, TheGaragesDailyButtonPlaysTodayAndComesBackToTheCampaign) {
    const fs::path data = dir / "player";
    auto run = [&](const std::string& args) {
        return testsupport::RunShell(std::string(DRIFTRAILS_EXE) + " --headless --seed 3 --ads none --today 2027-01-03 --data-dir " +
                          data.string() + " " + args + " 2>&1");
    };
    // The privacy terms accepted: the garage of track 1, its road stored.
    ASSERT_EQ(run("--frames 400 --tap 330:270,620").exitCode, 0);
    const std::string record = Stored(data, "currentTrackGeneratedData");
    auto save = nlohmann::json::parse(Stored(data, "user_saved_data"));
    ASSERT_FALSE(record.empty());

    // DAILY (top left), hold to ride and no steering: the car wrecks at the first bend. Where the
    // result's share row stands is read from a look at a copy of the same game.
    const std::string toResult = "--tap 330:100,117 --tap 700:270,900";
    fs::copy(data, dir / "probe", fs::copy_options::recursive);
    const fs::path probe = dir / "result.json";
    ASSERT_EQ(testsupport::RunShell(std::string(DRIFTRAILS_EXE) + " --headless --seed 3 --ads none --today 2027-01-03 --data-dir " +
                                    (dir / "probe").string() + " --frames 1720 " + toResult + " --ui-dump " + probe.string())
                  .exitCode,
              0);
    std::ifstream probeIn(probe);
    auto shown = nlohmann::json::parse(probeIn);
    std::string copy, paste;
    for (const auto& e : shown["elements"]) {
        const std::string path = e["path"].get<std::string>();
        const auto& b = e["rect"];
        const std::string at = std::to_string(int(b[0].get<double>() + b[2].get<double>() / 2)) + "," +
                               std::to_string(int(b[1].get<double>() + b[3].get<double>() / 2));
        if (e["kind"] == "button" && path.ends_with("/CopyCodeButton")) copy = at;
        if (e["kind"] == "button" && path.ends_with("/PasteCodeButton")) paste = at;
    }
    ASSERT_FALSE(copy.empty() || paste.empty()) << shown.dump();
    // Then COPY, PASTE, OK on the message, the back key (it claims); the dump is of the garage after.
    const fs::path dump = dir / "garage.json";
    auto r = run("--frames 2800 " + toResult + " --tap 1720:" + copy + " --tap 1780:" + paste +
                 " --tap 1840:270,610 --back 2400 --ui-dump " + dump.string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("\"mode\":\"Daily\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Run code copied"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Race reward paid: 30 gems"), std::string::npos) << r.out; // 20, and 10 for the day's first best

    // The pasted run is the one just raced, kept under the day's name for the ghost.
    std::ifstream friendRun(data / "replays" / "daily-2027-01-03-friend.drr", std::ios::binary);
    std::ifstream raced(data / "replays" / "daily-20822-last-1.drr", std::ios::binary);
    ASSERT_TRUE(friendRun && raced);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(friendRun), {}), std::string(std::istreambuf_iterator<char>(raced), {}));

    EXPECT_EQ(Stored(data, "currentTrackGeneratedData"), record);
    auto after = nlohmann::json::parse(Stored(data, "user_saved_data"));
    EXPECT_EQ(after["hardMoney"].get<int>(), save["hardMoney"].get<int>() + 30);
    for (const char* key : {"hardMoney", "totalGemsCounter", "totalBallsCounter", "totalZombiesCounter"})
        after[key] = save[key];
    EXPECT_EQ(after.dump(), save.dump());

    // Back in the campaign's garage: its track number and the DAILY button again.
    std::ifstream in(dump);
    auto layout = nlohmann::json::parse(in);
    std::set<std::string> texts;
    for (const auto& e : layout["elements"])
        if (e.contains("text")) texts.insert(e["text"].get<std::string>());
    EXPECT_TRUE(texts.count("TRACK") && texts.count("DAILY") && texts.count("HOLD TO RIDE")) << layout.dump();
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
