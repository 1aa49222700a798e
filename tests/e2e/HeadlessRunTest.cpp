/*
 * Launches the real game as a child process without a window and judges it from outside, by its
 * exit code, its output and the files it leaves in a data directory. Each test has a directory of
 * its own, named after the process and the test and removed before and after. Most tests run the
 * game to its end through the shell; the signal test keeps a child running so that it can be
 * stopped midway. The log and the preference store are read back as evidence of what happened
 * inside.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <signal.h>
#include <unistd.h>

#include "engine/platform/SqlitePreferenceStorage.h"
#include "support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

class HeadlessRunTest : public ::testing::Test {
protected:
    // The directory is removed but not created, so a plain run also shows that the game makes its
    // own data directory; tests that put files there first create it themselves.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("driftrails-e2e-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Standard error is merged into the output, so error messages and usage text are found in the
    // result's out.
    testsupport::ChildResult Run(const std::string& args) {
        return testsupport::RunShell(std::string(DRIFTRAILS_EXE) + " " + args + " 2>&1");
    }
    // Gives an empty string while the log does not exist yet, which lets the signal test poll it
    // from the moment the child starts.
    std::string LogText() const {
        std::ifstream in(dir / "driftrails.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir;
};

TEST_F(HeadlessRunTest, RunsTheFramesAndQuitsThroughTheNormalPath) {
    auto r = Run("--headless --frames 120 --seed 7 --data-dir " + dir.string());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lastLine(), "frames: 120");
    std::string log = LogText();
    EXPECT_NE(log.find("Scene loaded: Start"), std::string::npos) << log;
    EXPECT_NE(log.find("Content "), std::string::npos);
    // The preference store was committed at quit and opens cleanly.
    ASSERT_TRUE(fs::exists(dir / "prefs.sqlite3"));
    engine::SqlitePreferenceStorage prefs(dir);
    // Looked for after the store was opened above, so a file set aside by the game or by that
    // opening would be noticed.
    EXPECT_FALSE(fs::exists(dir / "prefs.sqlite3.corrupt.1"));
}

// The start-up sequence, in order, ending in the garage state with "Main" loaded.
TEST_F(HeadlessRunTest, StartsUpIntoTheGarageState) {
    auto r = Run("--headless --frames 400 --seed 3 --data-dir " + dir.string());
    ASSERT_EQ(r.exitCode, 0);
    const char* steps[] = {
        "[States] \tENTER: Root (RootState)",
        "Scene loaded: Start",
        "InitIfNeed #2",
        "LoadDictionariesFromResources!!",
        "[States] Start state: StartState",
        "[States] \tPAUSED: Root (RootState)",
        "[States] \tENTER: StartState (StartState)",
        "AndroidCloudSaveProvider.Initialize",
        "OnLoadSavedDataFromCloud",
        "[States] \tEXIT: StartState (StartState)",
        "[States] \tENTER: MainState (MainState)",
        "Scene loaded: Main",
        "Loading garage scene is done!",
    };
    std::string log = LogText();
    size_t at = 0;
    for (const char* step : steps) {
        // Each search starts where the previous step was found, so a line that appears only
        // earlier in the log counts as missing.
        size_t found = log.find(step, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << step << "\n" << log;
        at = found;
    }
}

TEST_F(HeadlessRunTest, ABrokenDesignDocumentIsReportedAndTheGameGoesOn) {
    fs::path assets = dir / "assets";
    fs::create_directories(dir);
    fs::copy(DRIFT_SOURCE_ASSETS, assets, fs::copy_options::recursive);
    // Only the copy is damaged: the JSON stops in the middle of an object, so it cannot be parsed,
    // while the rest of the content stays intact.
    std::ofstream(assets / "DB" / "dictionaries.json", std::ios::trunc) << "{ \"cars\": [ { \"id\": 1, ";
    auto r = Run("--headless --frames 300 --assets " + assets.string() + " --data-dir " + (dir / "data").string());
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.lastLine(), "frames: 300");
    EXPECT_NE(r.out.find("Cant finish load dictionaries msg = "), std::string::npos) << r.out;
}

TEST_F(HeadlessRunTest, StatsHaveOneLinePerFrameWithItsCosts) {
    fs::path csv = dir / "stats.csv";
    fs::create_directories(dir);
    auto r = Run("--headless --frames 200 --seed 2 --stats " + csv.string() + " --data-dir " + (dir / "data").string());
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "frame,cpu_ms,render_ms,allocations");
    long rows = 0, lastFrame = 0, allocations = 0;
    while (std::getline(in, line)) {
        long frame = 0, alloc = 0;
        double cpu = -1, render = -1;
        // All four fields have to convert; a row cut short or with text in a numeric column stops
        // the test here.
        ASSERT_EQ(std::sscanf(line.c_str(), "%ld,%lf,%lf,%ld", &frame, &cpu, &render, &alloc), 4) << line;
        // Frames count from 1 without gaps, so together with the 200 rows checked below the last
        // one is frame 200.
        EXPECT_EQ(frame, lastFrame + 1);
        EXPECT_GT(cpu, 0);
        // Unlike the CPU time, the render cost may be zero.
        EXPECT_GE(render, 0);
        lastFrame = frame;
        allocations += alloc;
        ++rows;
    }
    EXPECT_EQ(rows, 200);
    EXPECT_GT(allocations, 1000) << "scene loading allocates; the counter must see it";
}

// Exit code 2 stands for a command line that is refused, and 1 for one that is well formed but
// names a place that cannot be used, such as a path under /proc where no directory can be made.
TEST_F(HeadlessRunTest, CommandLineErrors) {
    struct Case {
        std::string args;
        int exitCode;
    } cases[] = {
        {"--help", 0},
        {"--no-such-option", 2},
        {"--frames", 2},
        {"--frames -3", 2},
        {"--window 12", 2},
        {"--stats", 2},
        {"--headless --frames 1 --stats /proc/driftrails-no-such-dir/s.csv --data-dir " + dir.string(), 1},
        {"--headless --frames 1 --data-dir /proc/driftrails-cannot-exist", 1},
        {"--headless --frames 1 --assets /nonexistent-assets --data-dir " + dir.string(), 1},
    };
    for (auto& c : cases) {
        auto r = Run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        // Usage is expected with refused options and with --help; for exit code 1 only the code is
        // checked.
        if (c.exitCode == 2 || c.args == "--help") {
            EXPECT_NE(r.out.find("Usage: driftrails"), std::string::npos) << c.args;
        }
    }
    // Options are all checked before anything is written.
    for (const char* bad : {"--safe-area x", "--frames 5 --bogus", "--tap 0:1,1", "--back x"}) {
        fs::path untouched = dir / "never-created";
        EXPECT_EQ(Run(std::string(bad) + " --data-dir " + untouched.string()).exitCode, 2) << bad;
        EXPECT_FALSE(fs::exists(untouched)) << bad;
    }
}

// Content without the first scene, or a first scene nobody knows: one error line and exit code 1 in an
// unattended run, never a black window that waits for ever.
TEST_F(HeadlessRunTest, AMissingFirstSceneEndsWithAnError) {
    fs::create_directories(dir / "empty-assets");
    // The second case has no --headless: a frame limit alone already makes the run unattended. The
    // third uses the default content, so only the scene's name is wrong.
    const std::string cases[] = {
        "--headless --assets " + (dir / "empty-assets").string(),
        "--frames 30 --assets " + (dir / "empty-assets").string(),
        "--headless --scene NoSuchScene",
    };
    for (const auto& args : cases) {
        auto r = Run(args + " --data-dir " + (dir / "data").string());
        EXPECT_EQ(r.exitCode, 1) << args;
        EXPECT_NE(r.out.find("is not in the content at"), std::string::npos) << args << "\n" << r.out;
    }
}

// SIGTERM (a phone or a shell stopping the game) quits through the normal path: progress is saved and
// the previous run's log is kept beside the new one.
TEST_F(HeadlessRunTest, AQuitSignalSavesAndThePreviousLogIsKept) {
    ASSERT_EQ(Run("--headless --frames 30 --data-dir " + dir.string()).exitCode, 0);
    const std::string first = LogText();
    // Started without a frame limit and without waiting for it, so the game is still running when
    // the signal is sent.
    testsupport::ChildProcess game({DRIFTRAILS_EXE, "--headless", "--data-dir", dir.string()});
    // Until the garage is up (the progress has been applied), then the signal.
    for (int i = 0; i < 600 && LogText().find("Loading garage scene is done!") == std::string::npos; ++i)
        usleep(50 * 1000);
    game.Signal(SIGTERM);
    testsupport::ChildResult r = game.Wait();
    // Tells a normal exit from death by the signal, which is what SIGTERM causes by default in a
    // process that does not handle it.
    ASSERT_TRUE(r.exited()) << "killed by the signal instead of quitting";
    EXPECT_EQ(r.exitCode, 0);
    const std::string log = LogText();
    EXPECT_NE(log.find("Quit signal received"), std::string::npos) << log;
    std::ifstream previous(dir / "driftrails.log.1");
    std::stringstream ss;
    ss << previous.rdbuf();
    // The first run's log must survive unchanged under the .1 name, not merely exist.
    EXPECT_EQ(ss.str(), first);
    engine::SqlitePreferenceStorage prefs(dir);
    EXPECT_TRUE(prefs.HasKey("user_saved_data"));
}

} // namespace
