// The whole loop as the autopilot plays it through the real buttons: garage, ride, race, result,
// reward, upgrades, the next race; and a second launch that goes on from the saved progress.
#include "engine/platform/SqlitePreferenceStorage.h"
#include "support/ChildProcess.h"
#include "support/JsonLines.h"
#include "support/LocalHttpServer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct LoopRun {
    int exitCode = -1;
    std::vector<nlohmann::json> races; // the summary lines
    int rewardsPaid = 0;               // gems, from the log
    int upgradesCost = 0;
    int rewardsCount = 0;
    int savedGems = -1, savedTrack = -1;
    std::string log;
};

class GameLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("driftrails-loop-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    LoopRun Play(const std::string& args) {
        LoopRun run;
        auto r = testsupport::RunShell(std::string(DRIFTRAILS_EXE) + " --headless --autoplay " + args + " --data-dir " +
                            dir.string() + " 2>/dev/null");
        run.exitCode = r.exitCode;
        run.races = testsupport::JsonLines(r.out);

        std::ifstream in(dir / "driftrails.log");
        std::stringstream ss;
        ss << in.rdbuf();
        run.log = ss.str();
        // This launch only, should the log be kept across launches.
        if (size_t at = run.log.rfind("Data directory:"); at != std::string::npos)
            run.log = run.log.substr(at);
        std::smatch m;
        static const std::regex paid(R"(Race reward paid: (\d+) gems)"),
            bought(R"(Upgrade \d+ bought: level \d+ for (\d+) gems)");
        for (auto it = std::sregex_iterator(run.log.begin(), run.log.end(), paid);
             it != std::sregex_iterator(); ++it) {
            run.rewardsPaid += std::stoi((*it)[1]);
            ++run.rewardsCount;
        }
        for (auto it = std::sregex_iterator(run.log.begin(), run.log.end(), bought);
             it != std::sregex_iterator(); ++it)
            run.upgradesCost += std::stoi((*it)[1]);

        engine::SqlitePreferenceStorage prefs(dir);
        auto record = nlohmann::json::parse(prefs.GetString("user_saved_data", "{}"), nullptr, false);
        if (record.is_object()) {
            run.savedGems = record.value("hardMoney", -1);
            run.savedTrack = record.value("currentTrack", -1);
        }
        return run;
    }

    // Each race is on the track the previous one left the player on.
    static void ExpectTracksFollowTheAdvances(const LoopRun& run, int firstTrack) {
        int track = firstTrack;
        for (const auto& race : run.races) {
            EXPECT_EQ(race["track"].get<int>(), track) << race.dump();
            bool bonus = race["mode"] == "BonusLvl";
            bool expected = bonus || (race["stars"] == 3 && race["hp"].get<int>() > 0);
            EXPECT_EQ(race["advanced"].get<bool>(), expected) << race.dump();
            if (expected) ++track;
        }
        EXPECT_EQ(run.savedTrack, track);
    }

    fs::path dir;
};

TEST_F(GameLoopTest, RacesInARowAndASecondLaunchGoOnFromTheSavedTrackAndGems) {
    LoopRun first = Play("--races 5 --seed 3 --ads ready");
    ASSERT_EQ(first.exitCode, 0) << first.log;
    ASSERT_EQ(first.races.size(), 5u) << first.log;
    EXPECT_EQ(first.rewardsCount, 5) << "one reward per race, paid once";
    EXPECT_NE(first.log.find("(video)"), std::string::npos)
        << "with a video ready the multiplied reward is taken";
    EXPECT_GT(first.upgradesCost, 0) << "the garage's upgrades were bought with the gems";
    EXPECT_NE(first.log.find("for a video"), std::string::npos) << "a video level is watched for, not skipped";
    EXPECT_NE(first.log.find("Played 5 races: quitting"), std::string::npos);
    ExpectTracksFollowTheAdvances(first, 1);
    EXPECT_EQ(first.savedGems, first.rewardsPaid - first.upgradesCost);

    LoopRun second = Play("--races 2 --seed 4 --ads none");
    ASSERT_EQ(second.exitCode, 0) << second.log;
    ASSERT_EQ(second.races.size(), 2u) << second.log;
    EXPECT_EQ(second.log.find("(video)"), std::string::npos) << "no video without ads";
    EXPECT_EQ(second.log.find("for a video"), std::string::npos);
    ExpectTracksFollowTheAdvances(second, first.savedTrack);
    EXPECT_EQ(second.savedGems, first.savedGems + second.rewardsPaid - second.upgradesCost);
}

// The consent lookup at first start: a reply saying no consent is needed records the acceptance
// without a dialog; a lookup that cannot be made (no host) leaves it for the player to answer.
TEST_F(GameLoopTest, TheConsentAnswerDecidesWhetherThePrivacyDialogAsks) {
    auto policyAccepted = [this](const std::string& consentHost) {
        fs::remove_all(dir);
        // The reply comes on the wall clock while headless frames fly by: enough of them for a slow
        // machine to answer before the run ends.
        auto r = testsupport::RunShell(std::string(DRIFTRAILS_EXE) + " --headless --frames 20000 --seed 3 --consent-host '" +
                            consentHost + "' --data-dir " + dir.string() + " 2>/dev/null");
        EXPECT_EQ(r.exitCode, 0);
        engine::SqlitePreferenceStorage prefs(dir);
        auto record = nlohmann::json::parse(prefs.GetString("user_saved_data", "{}"), nullptr, false);
        return record.is_object() && record.value("policyAccepted", false);
    };
    LocalHttpServer outside, inside;
    outside.Reply("/getconfig/pubvendors", 200, R"({"is_request_in_eea_or_unknown": false})");
    inside.Reply("/getconfig/pubvendors", 200, R"({"is_request_in_eea_or_unknown": true})");
    EXPECT_TRUE(policyAccepted(outside.url()));
    EXPECT_GE(outside.requests(), 1);
    EXPECT_FALSE(policyAccepted(inside.url())) << "asked, and nobody answered";
    EXPECT_GE(inside.requests(), 1);
    EXPECT_FALSE(policyAccepted("")) << "no lookup: the dialog asks";
}

} // namespace
