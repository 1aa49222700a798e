// A process saving progress in a loop is killed with SIGKILL at random moments. Whatever the moment,
// the next start must open the preference store and parse the save record, and no save that had
// returned may be lost.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <sstream>
#include <signal.h>
#include <unistd.h>

#include "ProgressFixture.h"
#include "engine/core/Log.h"
#include "game/progress/AndroidCloudSaveProvider.h"
#include "support/ChildProcess.h"

using namespace progress_test;

namespace {

constexpr int ROUNDS = 200;

// The child: the game's own save path, over and over, reporting each save that returned.
int SaveInALoop(const fs::path& dir) {
    try {
        engine::Log::SetConsoleEnabled(false);
        engine::PreferenceStorage::SetCurrent(std::make_unique<engine::SqlitePreferenceStorage>(dir));
        engine::GameServices::SetCurrent(std::make_unique<engine::GameServicesDesktop>());
        drift::DI::DependencyInjector::ClearAll();
        drift::DI::DependencyInjector::Resolve<drift::DB>()->LoadDictionariesFromResources();
        auto provider = std::make_shared<drift::AndroidCloudSaveProvider>();
        drift::UserSaveDataManager::userSaveDataProvider = provider;
        drift::UserDataController user;
        user.LoadSavedUserData(provider->GetLocalSavedData());
        for (int i = user.currentTrack() + 1;; ++i) {
            user.setCurrentTrack(i);
            user.setHardMoney(i);
            user.SetCurrentUpgradeLvl(1, drift::UpgradeType::Engine, i % 7);
            user.SaveUserDataLocalAndOnCloud();
            testsupport::ReportToParent(std::to_string(i));
        }
    } catch (...) {
        return 2;
    }
}

TEST(SaveCrashTest, KilledWhileSavingNeverLeavesAnUnreadableStore) {
    TempDir dir;
    engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
    unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> startupDelayUs(0, 3000), saveDelayUs(0, 6000), pick(0, 3);

    auto started = std::chrono::steady_clock::now();
    // A new record starts at track 1, so the first save writes track 2.
    int previous = 1, killsDuringSaves = 0, killsDuringStartup = 0, totalSaves = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testsupport::ChildProcess saver([&] { return SaveInALoop(dir.path); });
        ASSERT_TRUE(saver.started());
        // One kill in four lands while the process starts and opens the store, the rest while it saves.
        bool duringStartup = pick(rng) == 0;
        int reported = previous, saves = 0;
        // The others wait for the first save to return, so the kill falls somewhere in later saves.
        if (!duringStartup) {
            auto first = saver.NextReport(std::chrono::seconds(10));
            ASSERT_TRUE(first) << "the saving process never saved";
        }
        usleep(useconds_t(duringStartup ? startupDelayUs(rng) : saveDelayUs(rng)));
        saver.Signal(SIGKILL);
        testsupport::ChildResult ended = saver.Wait();
        std::istringstream reports(ended.report);
        for (int v; reports >> v; ++saves) reported = v;
        ASSERT_TRUE(ended.killedBy(SIGKILL)) << "the saving process exited by itself with " << ended.exitCode;
        killsDuringSaves += !duringStartup;
        killsDuringStartup += duringStartup;
        totalSaves += saves;

        // The next start: the store opens as it is, and the record parses whole.
        std::unique_ptr<engine::SqlitePreferenceStorage> store;
        ASSERT_NO_THROW(store = std::make_unique<engine::SqlitePreferenceStorage>(dir.path));
        ASSERT_FALSE(fs::exists(dir.path / "prefs.sqlite3.corrupt.1")) << "the store had to be thrown away";
        if (!store->HasKey("user_saved_data")) {
            ASSERT_EQ(reported, 1) << "a returned save vanished";
            continue;
        }
        drift::UserDataSaveHolder record;
        ASSERT_NO_THROW(drift::FromJsonText(store->GetString("user_saved_data"), record));
        EXPECT_EQ(record.hardMoney, record.currentTrack) << "a record mixed from two saves";
        // The save in flight at the kill may or may not have landed; none before it is lost.
        EXPECT_TRUE(record.currentTrack == reported || record.currentTrack == reported + 1)
            << record.currentTrack << " stored, " << reported << " reported";
        previous = record.currentTrack;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("[ crash test ] %d kills (%d while starting, %d while saving), %d saves returned, %.2f s\n", ROUNDS,
                killsDuringStartup, killsDuringSaves, totalSaves, seconds);
}

} // namespace
