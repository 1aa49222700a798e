// The start-up decision between the local and the cloud record, run as the game runs it: real engine
// frames, the real design data, the SQLite store and the desktop cloud folder in a temporary data
// directory. A second Launch on the same directory is the next start of the program.
#include "ProgressFixture.h"

#include "game/progress/TryCatchPrefs.h"
#include "support/LogCapture.h"

using namespace progress_test;
using drift::UserDataSaveHolder;

namespace {

class SaveFlowTest : public ProgressFixture {
protected:
    static std::string RecordText(int track, int gems) {
        UserDataSaveHolder r;
        r.currentTrack = track;
        r.hardMoney = gems;
        r.unlockedCars = {1};
        return drift::ToJsonText(r);
    }
    static UserDataSaveHolder Parse(const std::string& text) {
        UserDataSaveHolder r;
        drift::FromJsonText(text, r);
        return r;
    }
    // A first run that leaves a local record with this progress.
    void LeaveLocalProgress(const fs::path& dir, int track, int gems) {
        // Signed out, so this run leaves a local record and no cloud file. The next Launch resets
        // the game state, so callers must not keep a controller from before it.
        auto* user = Launch(dir, false);
        user->setCurrentTrack(track);
        user->setHardMoney(gems);
        user->SaveUserDataLocalAndOnCloud();
    }
};

TEST_F(SaveFlowTest, FirstRunStartsWithDefaultsAndWritesNothingUntilTheFirstSave) {
    TempDir dir;
    LogCapture log;
    auto* user = Launch(dir.path, false);
    // Design() reads through the manager that Boot created, so it can only be called after a
    // launch.
    int defaultCar = Design().commonSettings.unlockedByDefaultCarId;
    EXPECT_EQ(user->currentTrack(), 1);
    EXPECT_EQ(user->unlockedCars, std::vector<int>{defaultCar});
    EXPECT_EQ(user->LastSelectedCarId, defaultCar);
    EXPECT_EQ(user->hardMoney(), 0);
    EXPECT_TRUE(user->userSettings.VibrateOn);
    EXPECT_TRUE(log.Contains("ProcessLocalSavedDataInitialization"));
    EXPECT_TRUE(log.Contains("UserIDAndroidProvider OnGPGSAuthenticate success=False"));
    EXPECT_TRUE(log.Contains("isCloudAvailable =False"));
    // The defaults live in memory only; launching alone must not create a record.
    EXPECT_FALSE(HasStoredRecord(dir.path));

    user->SaveUserDataLocalAndOnCloud();
    EXPECT_TRUE(HasStoredRecord(dir.path));
    EXPECT_EQ(Parse(StoredRecordText(dir.path)).currentTrack, 1);
    EXPECT_TRUE(log.Contains("AndroidCloudSaveProvider SaveUserSavedDataOnCloud: is not authenticated in GPGS!"));
    // Gives a wrongly started cloud write time to land, so the missing file below means something.
    Frames(4);
    EXPECT_FALSE(fs::exists(CloudFile(dir.path)));
}

TEST_F(SaveFlowTest, ProgressSavedAtQuitIsRestoredOnTheNextStart) {
    TempDir dir;
    auto* user = Launch(dir.path, false);
    user->setCurrentTrack(7);
    user->setHardMoney(321);
    user->SetCurrentUpgradeLvl(1, drift::UpgradeType::Turbo, 2);
    user->userSettings.IsLowQuality = true;
    user->totalBallsCounter = 5;
    // No explicit save is made before this, so the values read after the second launch can only
    // have come from the shutdown.
    engine::Application::Get().Shutdown(); // the quit path saves

    user = Launch(dir.path, false);
    EXPECT_EQ(user->currentTrack(), 7);
    EXPECT_EQ(user->hardMoney(), 321);
    EXPECT_EQ(user->GetCurrentUpgradeLvl(1, drift::UpgradeType::Turbo), 2);
    EXPECT_TRUE(user->userSettings.IsLowQuality);
    EXPECT_EQ(user->totalBallsCounter, 5);
}

TEST_F(SaveFlowTest, SignedInWithAnEmptyCloudTheLocalRecordIsUploaded) {
    TempDir dir;
    LeaveLocalProgress(dir.path, 4, 500);
    // Captured after the first run, so the messages checked below belong to the signed-in launch
    // alone.
    LogCapture log;
    auto* user = Launch(dir.path, true);
    EXPECT_EQ(user->hardMoney(), 500);
    EXPECT_TRUE(log.Contains("No data saved to the cloud yet..."));
    EXPECT_TRUE(log.Contains("cloudUserSavedData is null!"));
    EXPECT_TRUE(log.Contains("Game UserSaveData written"));
    // An assertion that stops the test, because the next line reads and parses this file.
    ASSERT_TRUE(fs::exists(CloudFile(dir.path)));
    auto cloud = Parse(ReadText(CloudFile(dir.path)));
    EXPECT_EQ(cloud.hardMoney, 500);
    EXPECT_EQ(cloud.currentTrack, 4);

    // Every later save goes to both.
    user->setHardMoney(650);
    // One call updates both copies. The local record is checked as well as the cloud file, and the
    // frames in between let the cloud write finish.
    user->SaveUserDataLocalAndOnCloud();
    Frames(4);
    EXPECT_EQ(Parse(ReadText(CloudFile(dir.path))).hardMoney, 650);
    EXPECT_EQ(Parse(StoredRecordText(dir.path)).hardMoney, 650);
}

TEST_F(SaveFlowTest, SignedInTheCloudRecordWinsAndReplacesTheLocalOne) {
    TempDir dir;
    // The local track (20) is ahead of the cloud track (12), so the result shows that a usable
    // cloud record wins by being there, not by having the higher track.
    LeaveLocalProgress(dir.path, 20, 40);
    WriteText(CloudFile(dir.path), RecordText(12, 900)); // what another device saved
    LogCapture log;
    auto* user = Launch(dir.path, true);
    EXPECT_EQ(user->currentTrack(), 12);
    EXPECT_EQ(user->hardMoney(), 900);
    EXPECT_TRUE(log.Contains("cloudUserSavedData is NOT null using cloudUserSavedData!"));
    // The test never saves after the launch, so track 12 in the local store was written by the
    // start-up decision itself.
    EXPECT_EQ(Parse(StoredRecordText(dir.path)).currentTrack, 12);
    EXPECT_EQ(Parse(ReadText(CloudFile(dir.path))).currentTrack, 12);
}

TEST_F(SaveFlowTest, ACutOffCloudRecordLeavesLocalProgressIntact) {
    TempDir dir;
    LeaveLocalProgress(dir.path, 20, 40);
    std::string cloud = RecordText(12, 900);
    // Half of a valid record is no longer complete JSON, so the load has to end without a record
    // and the decision falls back to the local one.
    WriteText(CloudFile(dir.path), cloud.substr(0, cloud.size() / 2));
    LogCapture log;
    auto* user = Launch(dir.path, true);
    EXPECT_TRUE(log.Contains("The save record is not JSON"));
    EXPECT_EQ(user->currentTrack(), 20);
    EXPECT_EQ(user->hardMoney(), 40);
    EXPECT_EQ(Parse(StoredRecordText(dir.path)).currentTrack, 20);
    // The good local record replaces the broken cloud one.
    EXPECT_EQ(Parse(ReadText(CloudFile(dir.path))).currentTrack, 20);
}

TEST_F(SaveFlowTest, ACorruptLocalRecordIsReportedAndReplacedByDefaults) {
    TempDir dir;
    {
        // The inner scope closes this connection before Launch opens the same store.
        engine::SqlitePreferenceStorage store(dir.path);
        // The text breaks off after a key with no value. Track 14 is still legible in it, so the
        // check for track 1 also shows that no half-read field leaks into the defaults.
        store.SetString("user_saved_data", "{\"currentTrack\": 14, \"hardMoney\"");
        store.Save();
    }
    LogCapture log;
    auto* user = Launch(dir.path, false);
    bool reported = false;
    // Walks the entries instead of using Contains because the level counts too: the message must
    // be logged as an error.
    for (const auto& e : log.entries())
        reported |= e.level == engine::LogLevel::Error && e.message.find("The save record is not JSON") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_EQ(user->currentTrack(), 1);
    EXPECT_EQ(user->LastSelectedCarId, Design().commonSettings.unlockedByDefaultCarId);
    // Saving over the corrupt text must leave a record that parses again.
    user->SaveUserDataLocalAndOnCloud();
    EXPECT_EQ(Parse(StoredRecordText(dir.path)).currentTrack, 1);
}

TEST_F(SaveFlowTest, DeclinedCloudSaveUsesTheLocalRecordEvenWhenSignedIn) {
    TempDir dir;
    LeaveLocalProgress(dir.path, 9, 10);
    // The tracks differ (30 in the cloud, 9 locally), so the launch result tells which record was
    // used.
    WriteText(CloudFile(dir.path), RecordText(30, 0));
    {
        engine::SqlitePreferenceStorage store(dir.path);
        // Zero is the stored form of a refusal, as the log line checked below shows. It has to be
        // in the store before the launch reads it.
        store.SetInt("userConfirmedCloudSave", 0);
        store.Save();
    }
    LogCapture log;
    auto* user = Launch(dir.path, true);
    EXPECT_TRUE(log.Contains("userConfirmedCloudSave = False"));
    EXPECT_FALSE(log.Contains("Loading game progress from the cloud."));
    EXPECT_EQ(user->currentTrack(), 9);
    // Still 30: declining keeps the cloud record from being overwritten as well as from being
    // loaded.
    EXPECT_EQ(Parse(ReadText(CloudFile(dir.path))).currentTrack, 30);
}

TEST_F(SaveFlowTest, TheDecisionWaitsASecondAndFinishesOnce) {
    TempDir dir;
    // Uses Boot rather than Launch, because Launch would pump frames until the provider had
    // finished and hide the wait being measured.
    Boot(dir.path, true);
    drift::UserSaveDataManager::Initialize();
    auto* provider = drift::UserSaveDataManager::GetUserSaveDataProvider();
    int finished = 0;
    // Subscribed before any frame runs, so the event cannot be missed.
    provider->onInitializationFinished().Add([&](bool success) {
        EXPECT_TRUE(success);
        ++finished;
    });
    // The checks stand on both sides of one second: not finished at 0.9, finished by 1.4.
    RunSeconds(0.9);
    EXPECT_FALSE(provider->initialized());
    RunSeconds(0.5);
    EXPECT_TRUE(provider->initialized());
    // A further second in which a repeated finish would raise the counter to 2.
    RunSeconds(1);
    EXPECT_EQ(finished, 1);
    // Stops here on null, since the next line dereferences the record. With an empty directory the
    // chosen record is the default one, at track 1.
    ASSERT_NE(provider->GetUserSavedData(), nullptr);
    EXPECT_EQ(provider->GetUserSavedData()->currentTrack, 1);
}

} // namespace
