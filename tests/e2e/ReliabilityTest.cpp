// The real game and its real store, tried as a careless user or system would: two copies on one data
// directory, a full disk, odd files where the saves live, missing content, records that read only in part.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/platform/SqlitePreferenceStorage.h"
#include "support/ChildProcess.h"
#include "support/JsonLines.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteAll(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// The race summary lines of a run's output.
std::vector<nlohmann::json> RaceLines(const std::string& out) { return testsupport::JsonLines(out, "{\"race\":"); }

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// A stored record as the game wrote it, with one key's value replaced.
std::string RecordWith(int track, int gems) {
    return "{\"scores\":0,\"softMoney\":0,\"hardMoney\":" + std::to_string(gems) + ",\"currentTrack\":" +
           std::to_string(track) + ",\"zombiesCounter\":0,\"unlockedCars\":[1],\"LastSelectedCarId\":1}";
}

class ReliabilityTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("driftrails-reliability-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        data = dir / "data";
    }
    void TearDown() override { fs::remove_all(dir); }

    // Bounded: a run that hangs is killed after `seconds` (and shows as timedOut, exit code -1).
    testsupport::ChildResult Run(const std::string& args, int seconds = 60) {
        return testsupport::RunShell(std::string(DRIFTRAILS_EXE) + " " + args + " 2>&1",
                                     {testsupport::Output::Capture, std::chrono::seconds(seconds)});
    }
    std::string Stored(const std::string& key) {
        engine::SqlitePreferenceStorage prefs(data);
        return prefs.GetString(key);
    }
    void Store(const std::string& key, const std::string& value) {
        engine::SqlitePreferenceStorage prefs(data);
        prefs.SetString(key, value);
        prefs.Save();
    }
    int StoredTrack() {
        std::string record = Stored("user_saved_data");
        if (record.empty()) return 0;
        return nlohmann::json::parse(record).value("currentTrack", 0);
    }
    fs::path dir, data;
};

// A second start on a data directory in use is refused before it writes anything (not even the log);
// once the first copy has quit, the second plays on the progress the first left.
TEST_F(ReliabilityTest, ASecondCopyOnOneDataDirIsRefusedAndNothingIsLost) {
    auto first = Run("--headless --autoplay --races 1 --seed 1 --data-dir " + data.string());
    ASSERT_EQ(first.exitCode, 0) << first.out;
    const int trackBefore = StoredTrack();
    ASSERT_GE(trackBefore, 1);

    // The idle copy: loaded, sitting in the garage.
    testsupport::ChildProcess idleCopy(
        {DRIFTRAILS_EXE, "--headless", "--frames", "100000000", "--data-dir", data.string()},
        {testsupport::Output::Discard});
    ASSERT_TRUE(idleCopy.started());
    const pid_t idle = idleCopy.pid();
    const std::string lockText = std::to_string(idle) + "\n";
    for (int i = 0; i < 1000 && ReadAll(data / "driftrails.lock") != lockText; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(ReadAll(data / "driftrails.lock"), lockText);
    const std::string idleLog = ReadAll(data / "driftrails.log");

    auto second = Run("--headless --autoplay --races 2 --seed 2 --data-dir " + data.string());
    EXPECT_EQ(second.exitCode, 1) << second.out;
    EXPECT_NE(second.out.find("Another copy of the game is already running with the data directory"),
              std::string::npos)
        << second.out;
    EXPECT_NE(second.out.find("(process " + std::to_string(idle) + ")"), std::string::npos) << second.out;
    EXPECT_TRUE(RaceLines(second.out).empty());
    // The running copy's log was neither rotated nor written by the refused one.
    EXPECT_EQ(ReadAll(data / "driftrails.log").substr(0, idleLog.size()), idleLog);

    idleCopy.Signal(SIGTERM);
    EXPECT_EQ(idleCopy.Wait().exitCode, 0);
    EXPECT_EQ(StoredTrack(), trackBefore);

    // The lock went with the process: the next start plays.
    auto after = Run("--headless --autoplay --races 1 --seed 1 --data-dir " + data.string());
    EXPECT_EQ(after.exitCode, 0) << after.out;
    ASSERT_EQ(RaceLines(after.out).size(), 1u) << after.out;
    EXPECT_GE(StoredTrack(), trackBefore);
}

// A data directory on a 200 KB tmpfs, filled up between two runs: every race of the full run says
// "saved":false, the player is told once, the run exits 1; with room again nothing committed is lost.
TEST_F(ReliabilityTest, AFullDiskIsToldAndReportedAndLosesNothingCommitted) {
    fs::path mount = dir / "tmpfs";
    fs::create_directories(mount);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=200k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (needs root): " << std::strerror(errno);
    struct Unmount {
        fs::path p;
        ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
    } unmount{mount};
    data = mount / "data";

    auto first = Run("--headless --autoplay --races 1 --seed 1 --data-dir " + data.string());
    ASSERT_EQ(first.exitCode, 0) << first.out;
    const int committed = StoredTrack();
    ASSERT_GE(committed, 1);

    // Leave the room to open the store, not to write to it.
    struct statvfs fsStat {};
    ASSERT_EQ(::statvfs(mount.c_str(), &fsStat), 0);
    const long long filler = (long long)fsStat.f_bavail * fsStat.f_frsize - 56 * 1024;
    ASSERT_GT(filler, 0);
    WriteAll(mount / "filler", std::string(std::size_t(filler), 'x'));

    auto full = Run("--headless --autoplay --races 2 --seed 2 --data-dir " + data.string());
    EXPECT_EQ(full.exitCode, 1) << full.out;
    auto races = RaceLines(full.out);
    ASSERT_EQ(races.size(), 2u) << full.out;
    for (const auto& race : races) EXPECT_FALSE(race["saved"].get<bool>()) << race.dump();
    EXPECT_NE(full.out.find("database or disk is full"), std::string::npos);
    // Told once, although every save point of the run failed (and was tried again).
    EXPECT_EQ(Count(full.out, "Showing the notice notice_progress_not_saved"), 1u) << full.out;
    EXPECT_GE(Count(full.out, "SaveObject error: "), 2u);
    EXPECT_NE(full.out.find("driftrails: progress could not be saved"), std::string::npos);

    fs::remove(mount / "filler");
    EXPECT_EQ(StoredTrack(), committed);
    auto roomy = Run("--headless --autoplay --races 1 --seed 3 --data-dir " + data.string());
    EXPECT_EQ(roomy.exitCode, 0) << roomy.out;
    races = RaceLines(roomy.out);
    ASSERT_EQ(races.size(), 1u) << roomy.out;
    EXPECT_EQ(races[0]["track"], committed);
    EXPECT_TRUE(races[0]["saved"].get<bool>());
}

// Odd files planted where the saves live: each start ends within the time limit, never hangs, never
// writes outside the data directory and never reads a huge file.
TEST_F(ReliabilityTest, OddFilesInTheDataDirHaveABoundedClearOutcome) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& data, const fs::path& outside)> plant;
        int exitCode;
        const char* said; // a line the run logs about it, or empty
    };
    const std::vector<Case> cases = {
        {"a FIFO as the cloud save",
         [](auto& d, auto&) { ::mkfifo((d / "cloud/UserSaveData.sav").c_str(), 0644); }, 0,
         "UserSaveData.sav: not a regular file"},
        {"a FIFO as the cloud description",
         [](auto& d, auto&) { ::mkfifo((d / "cloud/UserSaveData.desc").c_str(), 0644); }, 0,
         "UserSaveData.desc: not a regular file"},
        {"a 3 GB sparse cloud save",
         [](auto& d, auto&) {
             WriteAll(d / "cloud/UserSaveData.sav", "{");
             fs::resize_file(d / "cloud/UserSaveData.sav", 3ull << 30);
         },
         0, "3221225472 bytes, over the limit"},
        {"a linked cloud temporary file",
         [](auto& d, auto& o) { fs::create_symlink(o, d / "cloud/UserSaveData.sav.tmp"); }, 0, ""},
        {"a dangling link as the log", [](auto& d, auto& o) { fs::create_symlink(o, d / "driftrails.log"); }, 0,
         "Cannot write the log file"},
        {"a linked store",
         [](auto& d, auto& o) {
             fs::remove(d / "prefs.sqlite3");
             fs::create_symlink(o, d / "prefs.sqlite3");
         },
         1, "prefs.sqlite3 is a symbolic link; refused"},
        {"a FIFO as the store",
         [](auto& d, auto&) {
             fs::remove(d / "prefs.sqlite3");
             ::mkfifo((d / "prefs.sqlite3").c_str(), 0644);
         },
         1, "prefs.sqlite3 is not a regular file; refused"},
        {"a linked lock file", [](auto& d, auto& o) { fs::create_symlink(o, d / "driftrails.lock"); }, 1,
         "a symbolic link is refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        fs::create_directories(data / "cloud");
        Store("user_saved_data", RecordWith(4, 50));
        const fs::path outside = dir / "outside";
        fs::remove(outside);
        if (std::string(c.name) != "a dangling link as the log") WriteAll(outside, "not the game's");
        c.plant(data, outside);

        auto started = std::chrono::steady_clock::now();
        auto r = Run("--headless --frames 300 --signed-in yes --data-dir " + data.string(), 10);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_LT(seconds, 10.0);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
        if (*c.said) {
            EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        }
        if (std::string(c.name) == "a dangling link as the log") {
            EXPECT_FALSE(fs::exists(outside));
        } else {
            EXPECT_EQ(ReadAll(outside), "not the game's");
        }
        // The cloud save was written as a file of its own.
        if (c.exitCode == 0) {
            const fs::path save = data / "cloud/UserSaveData.sav";
            ASSERT_EQ(fs::symlink_status(save).type(), fs::file_type::regular);
            if (fs::file_size(save) < (1u << 20)) EXPECT_NE(ReadAll(save).find("\"currentTrack\":4"), std::string::npos);
            else ADD_FAILURE() << "the huge cloud save is still there";
        }
    }
}

// A value far over any record's size is not loaded (the start stays small) and is kept on disk aside.
TEST_F(ReliabilityTest, AHugeValueInTheStoreIsKeptAsideNotLoaded) {
    std::string junk(20u << 20, 'j');
    Store("user_saved_data", junk);
    auto r = Run("--headless --frames 600 --data-dir " + data.string(), 10);
    EXPECT_EQ(r.exitCode, 0) << r.out.substr(0, 2000);
    EXPECT_NE(r.out.find("is over 8388608 bytes; not loaded, kept as 'user_saved_data.oversized'"), std::string::npos);
    EXPECT_NE(r.out.find("Showing the notice notice_progress_damaged"), std::string::npos);
    // Measured by SQLite itself: the game's store would not load it either.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT length(value) FROM prefs WHERE key = 'user_saved_data.oversized'", -1, &s, nullptr);
    ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int64(s, 0), (sqlite3_int64)junk.size());
    sqlite3_finalize(s);
    sqlite3_close(db);
}

// A data directory named like an SQLite URI is a folder like any other.
TEST_F(ReliabilityTest, AStorePathIsNeverReadAsAURI) {
    auto r = testsupport::RunShell("cd " + dir.string() + " && " + DRIFTRAILS_EXE +
                                       " --headless --frames 300 --data-dir 'file:urix?a=' 2>&1",
                                   {testsupport::Output::Capture, std::chrono::seconds(30)});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(fs::exists(dir / "file:urix?a=" / "prefs.sqlite3"));
    EXPECT_FALSE(fs::exists(dir / "urix"));
}

// A WAL from another database beside a good store: the store is kept aside exactly as it was found,
// its WAL with it, before any connection could replay or checkpoint one into the other.
TEST_F(ReliabilityTest, AStoreWithAStrayWalIsKeptExactlyAsFound) {
    auto first = Run("--headless --autoplay --races 1 --seed 1 --data-dir " + data.string());
    ASSERT_EQ(first.exitCode, 0) << first.out;

    // Another database, left with a WAL of a few pages over its file.
    fs::path other = dir / "other.sqlite3";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; CREATE TABLE t(a, b); "
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                           "INSERT INTO t SELECT i, randomblob(300) FROM n; PRAGMA wal_checkpoint(TRUNCATE);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE t SET b = randomblob(300) WHERE a < 3", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    ASSERT_TRUE(fs::exists(fs::path(other.string() + "-wal")));
    fs::copy_file(other.string() + "-wal", data / "prefs.sqlite3-wal");

    const std::string store = ReadAll(data / "prefs.sqlite3");
    const std::string wal = ReadAll(data / "prefs.sqlite3-wal");
    auto r = Run("--headless --frames 300 --data-dir " + data.string());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    ASSERT_TRUE(fs::exists(data / "prefs.sqlite3.corrupt.1")) << r.out;
    EXPECT_EQ(ReadAll(data / "prefs.sqlite3.corrupt.1").size(), store.size());
    EXPECT_TRUE(ReadAll(data / "prefs.sqlite3.corrupt.1") == store);
    EXPECT_TRUE(ReadAll(data / "prefs.sqlite3.corrupt.1-wal") == wal);
    EXPECT_FALSE(fs::exists(data / "prefs.sqlite3.found"));
}

// One field that cannot be read keeps its default, as before, but the record as found is kept aside,
// the player is told, and the other fields are kept.
TEST_F(ReliabilityTest, AFieldThatCannotBeReadIsKeptAsideAndThePlayerTold) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"a number as text", R"({"hardMoney":568,"currentTrack":"3","unlockedCars":[1]})"},
        {"beyond the int range", R"({"hardMoney":568,"currentTrack":99999999999,"unlockedCars":[1]})"},
        {"a nested field of the wrong type", R"({"hardMoney":568,"currentTrack":1,"userSettings":{"VibrateOn":3}})"},
    };
    for (const auto& [name, record] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(data);
        Store("user_saved_data", record);
        auto r = Run("--headless --frames 600 --data-dir " + data.string());
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(Stored("user_saved_data.damaged.1"), record);
        EXPECT_NE(r.out.find("Showing the notice notice_progress_partly_damaged"), std::string::npos) << r.out;
        auto saved = nlohmann::json::parse(Stored("user_saved_data"));
        EXPECT_EQ(saved["hardMoney"], 568);
        EXPECT_EQ(saved["currentTrack"], 1);
    }
}

// The cloud record wins at start-up, and the local record it replaces is kept aside.
TEST_F(ReliabilityTest, ALocalRecordReplacedByTheCloudIsKeptAside) {
    const std::string local = RecordWith(6, 568), cloud = RecordWith(3, 123);
    Store("user_saved_data", local);
    fs::create_directories(data / "cloud");
    WriteAll(data / "cloud/UserSaveData.sav", cloud);
    auto r = Run("--headless --frames 600 --signed-in yes --data-dir " + data.string());
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(StoredTrack(), 3);
    EXPECT_EQ(Stored("user_saved_data.replaced.1"), local);
    EXPECT_NE(r.out.find("the old one is kept as \"user_saved_data.replaced.1\""), std::string::npos) << r.out;
}

// Content the game cannot run without ends an unattended run with exit 1 at once, never a loading
// screen for ever; so does a design document with nothing to race on.
TEST_F(ReliabilityTest, MissingContentEndsTheRunWithExitOne) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Scenes/Main.scene.json", "the scene \"Main\" could not be loaded"},
        {"ResAB/GUI/GarageCanvas.prefab.json", "the scene \"Main\" could not be loaded"},
        {"ResAB/Cars/Car01.prefab.json", "the template of the player's car \"ResAB/Cars/Car01\" is missing"},
        {"trackParts", "leaves nothing to race on: no road pieces"},
    };
    for (const auto& [missing, said] : cases) {
        SCOPED_TRACE(missing);
        fs::path assets = dir / "assets";
        fs::remove_all(assets);
        fs::remove_all(data);
        // A tree of links to the real content, less one file.
        ASSERT_EQ(testsupport::RunShell("cp -rs " + std::string(DRIFT_SOURCE_ASSETS) + " " + assets.string()).exitCode, 0);
        if (missing == "trackParts") {
            auto doc = nlohmann::json::parse(ReadAll(assets / "DB/dictionaries.json"));
            doc["trackParts"] = nlohmann::json::array();
            fs::remove(assets / "DB/dictionaries.json");
            WriteAll(assets / "DB/dictionaries.json", doc.dump());
        } else {
            ASSERT_TRUE(fs::remove(assets / missing));
        }
        auto started = std::chrono::steady_clock::now();
        auto r = Run("--headless --autoplay --races 1 --seed 1 --assets " + assets.string() + " --data-dir " +
                         data.string(),
                     30);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_LT(seconds, 30.0);
        EXPECT_NE(r.out.find("driftrails: missing content: "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(said), std::string::npos) << r.out;
        EXPECT_TRUE(RaceLines(r.out).empty());
    }
}

// After a recovery the notice covers the garage: the autopilot reads and closes it, then plays.
TEST_F(ReliabilityTest, TheAutopilotAnswersTheNoticeAndPlays) {
    Store("user_saved_data", "{\"currentTrack\":");
    auto r = Run("--headless --autoplay --races 1 --seed 1 --data-dir " + data.string());
    EXPECT_EQ(r.exitCode, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_NE(r.out.find("Showing the notice notice_progress_damaged"), std::string::npos);
    EXPECT_EQ(RaceLines(r.out).size(), 1u);
}

} // namespace
