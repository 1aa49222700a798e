/*
 * Checks two small services that act at once but finish elsewhere: score reports to a leaderboard,
 * and the buttons of the privacy dialog. Scores go through a desktop game-services object that
 * answers some frames later, so tests run frames before they look at the log or the board. The
 * privacy tests start the real progress code on a temporary directory and start it again on the
 * same one to see what was kept.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "game/progress/ProgressFixture.h" // tests/game/progress: the real start-up on a data directory
#include "game/services/GameConfig.h"
#include "game/services/LeaderboardHelper.h"
#include "game/services/PrivacyPanelLogic.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

using drift::GameConfig;
using drift::LeaderboardHelper;

namespace {

class LeaderboardHelperTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        GameConfig config;
        config.trackNumLeaderboardId = "board_tracks";
        GameConfig::Set(config);
        auto services = std::make_unique<engine::GameServicesDesktop>();
        // The plain pointer is taken before the move, because SetCurrent becomes the owner and the
        // local unique_ptr is empty afterwards.
        this->services = services.get();
        engine::GameServices::SetCurrent(std::move(services));
    }
    // Swaps in a new service with the wanted sign-in result and repoints services at it, since the
    // previous object is no longer the current one. The two frames let the sign-in answer arrive
    // before a test goes on.
    void SignIn(bool signedIn) {
        auto fresh = std::make_unique<engine::GameServicesDesktop>(std::filesystem::path{}, signedIn);
        services = fresh.get();
        engine::GameServices::SetCurrent(std::move(fresh));
        services->Activate({});
        services->Authenticate({});
        Frames(2);
    }
    // The scores come through a callback, so the frames must run before out is returned. If no
    // answer came by then, the result is empty.
    std::vector<engine::LeaderboardScore> Scores(const std::string& board) {
        std::vector<engine::LeaderboardScore> out;
        services->LoadScores(board, 10, [&](bool, const std::vector<engine::LeaderboardScore>& s) { out = s; });
        Frames(2);
        return out;
    }
    // Not owned: it points at the current game services and must be set again whenever they are
    // replaced.
    engine::GameServicesDesktop* services = nullptr;
};

TEST_F(LeaderboardHelperTest, TheTrackNumberGoesToTheConfiguredBoard) {
    EXPECT_EQ(LeaderboardHelper::boardsIds().at(LeaderboardHelper::LeaderboardType::TrackNum), "board_tracks");
    SignIn(true);
    LogCapture log;
    LeaderboardHelper::SendLeaderboardScore(LeaderboardHelper::LeaderboardType::TrackNum, 12);
    EXPECT_EQ(log.Count("ReportScore"), 0); // the answer comes later
    Frames(2);
    EXPECT_EQ(log.Count("ReportScore TrackNum success=True"), 1);
    auto scores = Scores("board_tracks");
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].value, 12);
}

TEST_F(LeaderboardHelperTest, AFailedReportIsOnlyLogged) {
    SignIn(false);
    LogCapture log;
    LeaderboardHelper::SendLeaderboardScore(LeaderboardHelper::LeaderboardType::TrackNum, 5);
    Frames(2);
    EXPECT_EQ(log.Count("ReportScore TrackNum success=False"), 1);
    // Ten more frames leave room for a second attempt; the count takes in every ReportScore line,
    // successful or not.
    Frames(10);
    EXPECT_EQ(log.Count("ReportScore"), 1); // not retried

    GameConfig noId;
    noId.trackNumLeaderboardId = "";
    GameConfig::Set(noId);
    // Done after the new config is set, so the helper starts over with the empty id instead of the
    // board from SetUp.
    LeaderboardHelper::ResetForTests();
    LeaderboardHelper::SendLeaderboardScore(LeaderboardHelper::LeaderboardType::TrackNum, 5);
    Frames(2);
    EXPECT_EQ(log.Count("ReportScore TrackNum: no leaderboard id configured"), 1);
}

// The privacy dialog's buttons over the real start-up: design data, progress and the local store.
class PrivacyPanelLogicTest : public progress_test::ProgressFixture {
protected:
    void SetUp() override {
        ProgressFixture::SetUp();
        // Headless, so opening a link is logged instead of starting a browser.
        engine::AppConfig config;
        config.programName = "driftrails";
        config.headless = true;
        config.dataDir = appDir.path;
        config.assetsDir = DRIFT_SOURCE_ASSETS;
        engine::Application::Get().Init(config);
    }
    void TearDown() override {
        // The log file is let go here because the temporary directories are members, and those are
        // destroyed only after TearDown.
        engine::Log::SetLogFile("");
        ProgressFixture::TearDown();
    }

    // Call it after Launch, so the dependencies come from the started game. Hiding is replaced by
    // a counter in the fixture; the lambda holds the fixture and not the local logic, so returning
    // the logic by value does not break it.
    drift::PrivacyPanelLogic Panel() {
        drift::PrivacyPanelLogic logic;
        logic.InjectDependencies();
        logic.hidePanel = [this] { ++hides; };
        return logic;
    }

    // dataDir holds the player's record and outlives each Launch, so launching on it twice acts as
    // a restart. The application itself gets appDir, which keeps its files apart from that record.
    progress_test::TempDir appDir, dataDir;
    int hides = 0;
};

TEST_F(PrivacyPanelLogicTest, AcceptingRecordsAndSavesAtOnce) {
    auto* progress = Launch(dataDir.path, false);
    ASSERT_FALSE(progress->policyAccepted);
    auto panel = Panel();
    panel.OnAccepButtonClick();
    EXPECT_TRUE(progress->policyAccepted);
    EXPECT_EQ(hides, 1);
    // The test calls no save itself, so the text on disk proves that the button did.
    EXPECT_NE(StoredRecordText(dataDir.path).find("\"policyAccepted\":true"), std::string::npos);

    EXPECT_TRUE(Launch(dataDir.path, false)->policyAccepted); // the next start does not ask again
}

TEST_F(PrivacyPanelLogicTest, QuittingLeavesItUnrecorded) {
    auto* progress = Launch(dataDir.path, false);
    auto panel = Panel();
    panel.OnQuitButtonClick();
    EXPECT_TRUE(engine::Application::Get().quitRequested());
    EXPECT_FALSE(progress->policyAccepted);
    EXPECT_EQ(hides, 0);
    progress->SaveUserDataLocalAndOnCloud(); // what quitting saves
    EXPECT_FALSE(Launch(dataDir.path, false)->policyAccepted);
}

TEST_F(PrivacyPanelLogicTest, TheLinksOpenTheDesignDataPagesAndKeepTheDialog) {
    Launch(dataDir.path, false);
    const auto& common = Design().commonSettings;
    // With an empty address the expected text would be just "Opening URL ", which any opened link
    // would match.
    ASSERT_FALSE(common.openTermsOfUseURL.empty());
    LogCapture log;
    auto panel = Panel();
    panel.OnTermsButtonClick();
    panel.OnPrivacyButtonClick();
    EXPECT_TRUE(log.Contains("Opening URL " + common.openTermsOfUseURL));
    EXPECT_TRUE(log.Contains("Opening URL " + common.openPrivacyPoliciesURL));
    EXPECT_EQ(hides, 0);
}

} // namespace
