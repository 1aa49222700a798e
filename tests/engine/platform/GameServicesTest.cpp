/*
 * Drives the desktop game services and review service through the world's frame loop, checking
 * what callbacks report and what ends up on disk. Requests are answered on later frames, so the
 * helpers issue one, run two frames and return what the callback stored. A typical test builds
 * services with Make, which activates them and signs in, then opens a save by name and hands the
 * returned metadata to Read or Commit. A second instance on the same folder plays the part of the
 * next run. Make reads the fixture's signedIn flag, so a test sets it before building the services
 * it should affect.
 */
#include <gtest/gtest.h>
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>

#include "engine/platform/GameServicesDesktop.h"
#include "engine/platform/ReviewServiceDesktop.h"
#include "support/LogCapture.h"
#include "support/WorldFixture.h"

namespace fs = std::filesystem;
using engine::ConflictResolutionStrategy;
using engine::GameServicesDesktop;
using engine::SavedGameDataSource;
using engine::SavedGameMetadata;
using engine::SavedGameRequestStatus;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Fixes the folder prefix so that a test can declare one without arguments. The base has to be
// written with its namespace, since this struct has the same name.
struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("gameservices-test") {}
};

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string ToText(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // caller sets the file's time. A stream closed later could write again and replace that time.
    std::ofstream(p, std::ios::binary) << text;
}

// Runs every request of the desktop services through the frame loop, as the game does.
class GameServicesTest : public WorldFixture {
protected:
    // Whether the services Make builds count the player as signed in.
    bool signedIn = true;

    // An empty dir gives services that keep saves in memory. With signIn false the services are
    // activated but never asked to authenticate.
    std::unique_ptr<GameServicesDesktop> Make(const fs::path& dir, bool savedGames = true, bool signIn = true) {
        auto s = std::make_unique<GameServicesDesktop>(dir, signedIn);
        s->Activate({savedGames, false});
        if (signIn) {
            bool result = false;
            s->Authenticate([&](bool ok) { result = ok; });
            Frames(2);
            // Compared with the setting instead of true, so that tests of a signed-out player can
            // use Make as well.
            EXPECT_EQ(result, signedIn);
        }
        return s;
    }

    struct OpenResult {
        // Starts as a failure, so a callback that never comes cannot pass for a successful open.
        SavedGameRequestStatus status = SavedGameRequestStatus::InternalError;
        SavedGameMetadata metadata;
    };
    OpenResult Open(GameServicesDesktop& s, const std::string& name) {
        OpenResult r;
        bool called = false;
        s.OpenWithAutomaticConflictResolution(name, SavedGameDataSource::ReadCacheOrNetwork,
                                              ConflictResolutionStrategy::UseMostRecentlySaved,
                                              [&](SavedGameRequestStatus st, const SavedGameMetadata& m) {
                                                  r = {st, m};
                                                  called = true;
                                              });
        // The callback holds references to the locals above, so it has to run before this function
        // returns. Two frames are enough for that, and the check on called reports a request that
        // took longer.
        Frames(2);
        EXPECT_TRUE(called);
        return r;
    }
    std::pair<SavedGameRequestStatus, Bytes> Read(GameServicesDesktop& s, const SavedGameMetadata& m) {
        std::pair<SavedGameRequestStatus, Bytes> r{SavedGameRequestStatus::InternalError, {}};
        // Copies the bytes into the result, so they stay valid after the callback has ended.
        s.ReadBinaryData(m, [&](SavedGameRequestStatus st, const Bytes& b) { r = {st, b}; });
        Frames(2);
        return r;
    }
    SavedGameRequestStatus Commit(GameServicesDesktop& s, const SavedGameMetadata& m, const std::string& text) {
        auto status = SavedGameRequestStatus::InternalError;
        // The empty braces pass an update that changes nothing in the metadata; only the data is
        // new.
        s.CommitUpdate(m, {}, ToBytes(text), [&](SavedGameRequestStatus st, const SavedGameMetadata&) { status = st; });
        Frames(2);
        return status;
    }
};

// The setting alone does not sign the player in: the third row has it on but skips Activate, and
// authentication must fail.
TEST_F(GameServicesTest, SignInFollowsTheSettingAndNeedsActivation) {
    struct Case {
        bool setting, activate, expected;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "setting " << c.setting << " activate " << c.activate);
        GameServicesDesktop s({}, c.setting);
        if (c.activate) s.Activate({true, false});
        int calls = 0, again = 0;
        // Begins as the opposite of the expected answer, so a callback that never runs fails the
        // check on result.
        bool result = !c.expected;
        s.Authenticate([&](bool ok) {
            ++calls;
            result = ok;
            s.Authenticate([&](bool) { ++again; }); // asked from a completion: answered a frame later
        });
        EXPECT_EQ(calls, 0) << "answered inside the call";
        Frames(1);
        EXPECT_EQ(calls, 1);
        // The first frame runs the outer callback, giving calls 1, and that callback queues the
        // inner request. The inner one must wait for the second frame; answering it in the same
        // pass would make again 1 here.
        EXPECT_EQ(again, 0);
        Frames(1);
        EXPECT_EQ(again, 1);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(s.IsAuthenticated(), c.expected);
        EXPECT_EQ(s.LocalUserId(), c.expected ? GameServicesDesktop::LOCAL_USER_ID : "");
    }
}

TEST_F(GameServicesTest, SavedGameRoundTripThroughTheCloudFolder) {
    TempDir dir;
    auto s = Make(dir.path);
    // Opening a save that has no file yet succeeds, which is how a first run starts.
    auto opened = Open(*s, "UserSaveData");
    ASSERT_EQ(opened.status, SavedGameRequestStatus::Success);
    EXPECT_TRUE(opened.metadata.isOpen);
    auto [readStatus, nothing] = Read(*s, opened.metadata);
    EXPECT_EQ(readStatus, SavedGameRequestStatus::Success); // no file yet: no data, not an error
    EXPECT_TRUE(nothing.empty());

    std::string description;
    s->CommitUpdate(opened.metadata, {}, ToBytes("{\"currentTrack\":7}"),
                    [&](SavedGameRequestStatus st, const SavedGameMetadata& m) {
                        EXPECT_EQ(st, SavedGameRequestStatus::Success);
                        description = m.description;
                    });
    Frames(2);
    // The update carried no description, yet the metadata comes back with one: the save's own
    // name.
    EXPECT_EQ(description, "UserSaveData");
    fs::path file = dir.path / "cloud" / "UserSaveData.sav";
    EXPECT_EQ(ReadText(file), "{\"currentTrack\":7}");
    EXPECT_FALSE(fs::exists(dir.path / "cloud" / "UserSaveData.sav.tmp"));

    // Another instance on the same folder (the next run) reads it back.
    auto next = Make(dir.path);
    // Metadata is taken from the new instance's own open and not carried over from the first.
    auto again = Open(*next, "UserSaveData");
    EXPECT_EQ(ToText(Read(*next, again.metadata).second), "{\"currentTrack\":7}");
}

TEST_F(GameServicesTest, RequestsFailWithTheStatusOfTheirCause) {
    TempDir dir;
    {
        SCOPED_TRACE("not signed in");
        signedIn = false;
        auto s = Make(dir.path);
        EXPECT_EQ(Open(*s, "UserSaveData").status, SavedGameRequestStatus::AuthenticationError);
        // Marked as open by hand, so that the missing sign-in is the only possible cause of the
        // failures below. The same request with the flag false would be bad input.
        SavedGameMetadata forged{"UserSaveData", "", {}, true};
        EXPECT_EQ(Read(*s, forged).first, SavedGameRequestStatus::AuthenticationError);
        EXPECT_EQ(Commit(*s, forged, "x"), SavedGameRequestStatus::AuthenticationError);
        // Later Make calls in this test read the flag again and need a signed-in player.
        signedIn = true;
    }
    {
        SCOPED_TRACE("saved games not enabled");
        // The player is signed in here, so the status comes from the saved games switch and not
        // from authentication.
        auto s = Make(dir.path, false);
        EXPECT_EQ(Open(*s, "UserSaveData").status, SavedGameRequestStatus::InternalError);
    }
    auto s = Make(dir.path);
    // A save name becomes a file name in the cloud folder, so separators and parent steps are
    // refused. Dots are refused too: they set a version's suffix apart from the name, as in
    // UserSaveData.phone.sav.
    for (std::string bad : {"", "../prefs", "a/b", "name.with.dots", "..", "x y"}) {
        SCOPED_TRACE("name \"" + bad + "\"");
        EXPECT_EQ(Open(*s, bad).status, SavedGameRequestStatus::BadInputError);
    }
    // The name is valid and the player signed in, so only the isOpen flag can cause the refusal.
    SavedGameMetadata notOpened{"UserSaveData", "", {}, false};
    EXPECT_EQ(Read(*s, notOpened).first, SavedGameRequestStatus::BadInputError);
    EXPECT_EQ(Commit(*s, notOpened, "x"), SavedGameRequestStatus::BadInputError);
    // Refused requests must also leave the disk alone: "../prefs" would have landed beside the
    // cloud folder, and the commit without an open inside it.
    EXPECT_FALSE(fs::exists(dir.path / "prefs.sav"));
    EXPECT_FALSE(fs::exists(dir.path / "cloud" / "UserSaveData.sav"));
}

// Versions of one save are files that share its name and differ in a middle suffix. Opening picks
// the one written last, stores it under the main name and removes the others.
TEST_F(GameServicesTest, ConflictingVersionsResolveToTheMostRecent) {
    TempDir dir;
    fs::path cloud = dir.path / "cloud";
    WriteText(cloud / "UserSaveData.sav", "local");
    WriteText(cloud / "UserSaveData.phone.sav", "newest");
    WriteText(cloud / "UserSaveData.tablet.sav", "older");
    WriteText(cloud / "OtherSave.sav", "untouched");
    auto now = fs::file_time_type::clock::now();
    // Times are set by hand because files written one after another may be too close in age to
    // order. With ages of 2 hours, 5 minutes and 1 hour the phone version wins, although it is
    // neither the main file nor the last one written.
    fs::last_write_time(cloud / "UserSaveData.sav", now - std::chrono::hours(2));
    fs::last_write_time(cloud / "UserSaveData.phone.sav", now - std::chrono::minutes(5));
    fs::last_write_time(cloud / "UserSaveData.tablet.sav", now - std::chrono::hours(1));

    auto s = Make(dir.path);
    LogCapture log;
    auto opened = Open(*s, "UserSaveData");
    ASSERT_EQ(opened.status, SavedGameRequestStatus::Success);
    EXPECT_EQ(ToText(Read(*s, opened.metadata).second), "newest");
    // Even the winner's own file goes, since its content now lives in the main one.
    EXPECT_FALSE(fs::exists(cloud / "UserSaveData.phone.sav"));
    EXPECT_FALSE(fs::exists(cloud / "UserSaveData.tablet.sav"));
    EXPECT_EQ(ReadText(cloud / "OtherSave.sav"), "untouched");
    EXPECT_TRUE(log.Contains("kept the most recent: UserSaveData.phone.sav"));

    // The main version wins when it is the newest; the stale copy just goes.
    WriteText(cloud / "UserSaveData.old.sav", "stale");
    // Ten hours is older than every time set above, so the main file is newer whether it took over
    // the winner's time or got a fresh one.
    fs::last_write_time(cloud / "UserSaveData.old.sav", now - std::chrono::hours(10));
    auto again = Open(*s, "UserSaveData");
    EXPECT_EQ(ToText(Read(*s, again.metadata).second), "newest");
    EXPECT_FALSE(fs::exists(cloud / "UserSaveData.old.sav"));
}

TEST_F(GameServicesTest, InMemoryServicesKeepSavesForTheirLifetime) {
    auto s = Make({});
    auto opened = Open(*s, "UserSaveData");
    ASSERT_EQ(Commit(*s, opened.metadata, "abc"), SavedGameRequestStatus::Success);
    // Opened again on the same instance, because nothing outside it holds the data.
    auto again = Open(*s, "UserSaveData");
    EXPECT_EQ(ToText(Read(*s, again.metadata).second), "abc");
    EXPECT_TRUE(s->cloudDirectory().empty());
}

TEST_F(GameServicesTest, LeaderboardKeepsTheBestScorePerPlayerInSqlite) {
    TempDir dir;
    const std::string board = "track'num\"; DROP TABLE scores; --"; // an id is data, never SQL
    {
        // The inner scope destroys these services before the next instance opens the same
        // database, so the scores read later come from the file.
        auto s = Make(dir.path);
        std::vector<bool> results;
        // The best score comes in the middle, so keeping the first (5) or the last (9) would both
        // fail against 12.
        for (long long score : {5LL, 12LL, 9LL})
            s->ReportScore(score, board, [&](bool ok) { results.push_back(ok); });
        s->ReportScore(3, "other", [&](bool ok) { results.push_back(ok); });
        Frames(2);
        // True for 9 as well, although 12 stands: the answer says that the report was accepted,
        // not that it set a new best.
        EXPECT_EQ(results, (std::vector<bool>{true, true, true, true}));
    }
    EXPECT_TRUE(fs::exists(dir.path / GameServicesDesktop::LEADERBOARD_FILE));
    auto s = Make(dir.path); // a new run reads the stored scores
    std::vector<engine::LeaderboardScore> scores;
    bool ok = false;
    s->LoadScores(board, 10, [&](bool success, const std::vector<engine::LeaderboardScore>& list) {
        ok = success;
        scores = list;
    });
    Frames(2);
    // Stops the test here on failure, since the checks below index the first entry.
    ASSERT_TRUE(ok);
    // Three reports and a limit of 10 still give one row, because a player has one entry per
    // board. The 3 reported to the other board must not appear either.
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].value, 12);
    EXPECT_EQ(scores[0].rank, 1);
    EXPECT_EQ(scores[0].playerId, GameServicesDesktop::LOCAL_USER_ID);

    signedIn = false;
    auto signedOut = Make(dir.path);
    // Starts true, so the false expected below proves that the callback ran and refused the score.
    bool reported = true;
    signedOut->ReportScore(100, board, [&](bool r) { reported = r; });
    std::string shown;
    signedOut->onLeaderboardUIRequested.Add([&](const std::string& id) { shown = id; });
    signedOut->ShowLeaderboardUI(board);
    Frames(2);
    EXPECT_FALSE(reported);
    EXPECT_TRUE(shown.empty());
}

// Destroying the services drops their queued callbacks. One that ran later could touch objects its
// owner has already released.
TEST_F(GameServicesTest, PendingRequestsDieWithTheServices) {
    int calls = 0;
    {
        GameServicesDesktop s;
        s.Activate({true, false});
        s.Authenticate([&](bool) { ++calls; });
    }
    Frames(3);
    EXPECT_EQ(calls, 0);
}

class ReviewServiceTest : public WorldFixture {};

// Both steps of the flow are asynchronous: the request yields the info that the launch needs, and
// each finishes after a set number of frames.
TEST_F(ReviewServiceTest, RequestAndLaunchCompleteOnLaterFrames) {
    engine::ReviewServiceDesktop review;
    auto request = review.RequestReviewFlow();
    Frames(1);
    EXPECT_FALSE(request->isDone);
    Frames(engine::ReviewServiceDesktop::FRAMES_TO_COMPLETE);
    ASSERT_TRUE(request->isDone);
    EXPECT_EQ(request->error, engine::ReviewErrorCode::NoError);
    // Must hold before the launch below dereferences the optional.
    ASSERT_TRUE(request->reviewInfo.has_value());

    auto launch = review.LaunchReviewFlow(*request->reviewInfo);
    EXPECT_FALSE(launch->isDone);
    Frames(engine::ReviewServiceDesktop::FRAMES_TO_COMPLETE + 1);
    EXPECT_TRUE(launch->isDone);
    EXPECT_EQ(launch->error, engine::ReviewErrorCode::NoError);

    // Launched with info that no request handed out. The forced error is set only afterwards, and
    // for requests, so InvalidRequest can come only from the info itself.
    auto forged = review.LaunchReviewFlow(engine::ReviewInfo{"made-up"});
    review.ForceRequestError(engine::ReviewErrorCode::NetworkError);
    auto failing = review.RequestReviewFlow();
    Frames(engine::ReviewServiceDesktop::FRAMES_TO_COMPLETE + 1);
    EXPECT_EQ(forged->error, engine::ReviewErrorCode::InvalidRequest);
    EXPECT_EQ(failing->error, engine::ReviewErrorCode::NetworkError);
    EXPECT_FALSE(failing->reviewInfo.has_value());
    // Failures count too: one good and one failing request, one good and one refused launch.
    EXPECT_EQ(review.requestCount(), 2);
    EXPECT_EQ(review.launchCount(), 2);
}

} // namespace
