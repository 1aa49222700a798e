/*
 * Drives the process-wide cloud saver against a cloud folder inside a temporary data directory,
 * then checks the file, the log and the callbacks it leaves. Each test boots through SignIn, hands
 * the saver a record or a load request, and pumps frames before looking at the outcome. Cloud
 * files are planted as plain text, so broken content can be fed in as easily as a good record.
 */
#include "ProgressFixture.h"

#include "support/LogCapture.h"

using namespace progress_test;
using drift::GPGSCloudSaver;
using drift::UserDataSaveHolderPtr;

namespace {

class CloudSaverTest : public ProgressFixture {
protected:
    // Signed in (or not) with the services activated, as the save provider leaves them.
    void SignIn(const fs::path& dir, bool signedIn) {
        // Boot resets the saver singleton and installs new game services, so anything given to the
        // saver before SignIn would be lost.
        Boot(dir, signedIn);
        drift::DI::DependencyInjector::Resolve<drift::GPGSManager>()->InitializaeIfNeed();
        engine::GameServices::Current().Authenticate({});
        Frames(2);
    }
    static UserDataSaveHolderPtr Record(int track) {
        auto r = std::make_shared<drift::UserDataSaveHolder>();
        r->currentTrack = track;
        return r;
    }
};

TEST_F(CloudSaverTest, SavingWhileSignedOutTouchesNothing) {
    TempDir dir;
    SignIn(dir.path, false);
    LogCapture log;
    GPGSCloudSaver::Instance().SetUserSavedData(Record(3), true);
    Frames(4);
    EXPECT_TRUE(log.Contains("Not authenticated!"));
    EXPECT_FALSE(log.Contains("Saving progress to the cloud"));
    EXPECT_FALSE(fs::exists(dir.path / "cloud"));
    // The record stays readable in memory although the cloud write was refused.
    EXPECT_EQ(GPGSCloudSaver::Instance().GetUserSavedData()->currentTrack, 3);
}

TEST_F(CloudSaverTest, SavesTheCompactRecordUnderItsName) {
    TempDir dir;
    SignIn(dir.path, true);
    LogCapture log;
    GPGSCloudSaver::Instance().SetUserSavedData(Record(8), true);
    Frames(4);
    // A second Record(8) serialises to the same text, so the whole file can be compared rather
    // than single fields.
    std::string expected = drift::ToJsonText(*Record(8));
    EXPECT_EQ(ReadText(CloudFile(dir.path)), expected);
    EXPECT_TRUE(log.Contains("Saving progress to the cloud... filename: UserSaveData"));
    EXPECT_TRUE(log.Contains("stringToSave = " + expected));
    EXPECT_TRUE(log.Contains("Game UserSaveData written"));
}

TEST_F(CloudSaverTest, TwoLoadsInFlightBothGetTheSameRecordOnce) {
    TempDir dir;
    WriteText(CloudFile(dir.path), drift::ToJsonText(*Record(12)));
    SignIn(dir.path, true);
    std::vector<int> tracks;
    auto& saver = GPGSCloudSaver::Instance();
    saver.LoadUserSavedData([&](UserDataSaveHolderPtr r) { tracks.push_back(r ? r->currentTrack : -1); });
    saver.LoadUserSavedData([&](UserDataSaveHolderPtr r) { tracks.push_back(r ? r->currentTrack : -1); });
    // Neither callback may run inside the call itself. Both requests are therefore waiting before
    // the first frame, which is the overlap this test needs.
    EXPECT_TRUE(tracks.empty());
    Frames(10);
    EXPECT_EQ(tracks, (std::vector<int>{12, 12}));
    EXPECT_EQ(saver.pendingLoadCallbacks(), 0u);
    EXPECT_EQ(saver.saveString(), drift::ToJsonText(*Record(12)));
}

TEST_F(CloudSaverTest, FailedOrEmptyLoadsStillCallBackWithNothing) {
    struct Case {
        const char* name;
        bool signedIn;
        const char* cloudText; // null: no file
        const char* expectedLog;
    } cases[] = {
        {"signed out", false, nullptr, "Error opening game: AuthenticationError"},
        {"no file", true, nullptr, "No data saved to the cloud yet..."},
        {"empty file", true, "", "No data saved to the cloud yet..."},
        {"not a record", true, "<html>503</html>", "The save record is not JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.cloudText) WriteText(CloudFile(dir.path), c.cloudText);
        SignIn(dir.path, c.signedIn);
        LogCapture log;
        int calls = 0, afterThrow = 0;
        // Starts as a real record, so the null check below passes only if the callback delivered
        // null.
        UserDataSaveHolderPtr got = Record(-1);
        auto& saver = GPGSCloudSaver::Instance();
        saver.LoadUserSavedData([&](UserDataSaveHolderPtr r) {
            ++calls;
            got = r;
            // The first callback throws on purpose: the second one must still run, and the
            // exception must end up in the log instead of escaping from the frame loop.
            throw std::runtime_error("callback failed");
        });
        saver.LoadUserSavedData([&](UserDataSaveHolderPtr) { ++afterThrow; });
        Frames(10);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(afterThrow, 1);
        EXPECT_EQ(got, nullptr);
        EXPECT_TRUE(log.Contains(c.expectedLog));
        EXPECT_TRUE(log.Contains("CallAndClearAllCallbacks cbToCall.Count=2"));
        EXPECT_TRUE(log.Contains("callback failed"));
    }
}

} // namespace
