// Races recorded by the real game re-simulate to the same result; edited or damaged replays do not.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/SqlitePreferenceStorage.h"
#include "game/progress/UserDataSaveHolder.h"
#include "support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

// Keeps just the output lines that start with '{', so blank lines and plain text drop out. The
// tests then pick summaries and verdicts by position, which depends on the printed order being
// kept here.
std::vector<std::string> Lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '{') lines.push_back(line);
    return lines;
}

// A summary line without its race number (a replay run counts its own races).
nlohmann::json WithoutRace(const std::string& line) {
    // Text that is not JSON throws here, which gtest reports as a failure of the running test.
    // Erasing a key that is absent does nothing.
    auto j = nlohmann::json::parse(line);
    j.erase("race");
    return j;
}

// Binary mode keeps the bytes exact for comparing and cutting replays. A file that cannot be
// opened gives an empty string, the same as an empty file, so callers that care must check for
// existence first.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every file below `dir` with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    // The two log names are left out because a run may write to its log without changing the
    // player's data. Keys are relative paths, so comparing two snapshots shows added, removed and
    // altered files, but not an empty directory.
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().filename() != "driftrails.log" && e.path().filename() != "driftrails.log.1")
            files[fs::relative(e.path(), dir).string()] = ReadBytes(e.path());
    return files;
}

// Gives each test its own scratch directory and the helpers that run the game and the replay tool
// as separate processes. State passes between those processes through files below `dir`, through
// arguments and through their output.
class ReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name together keep tests that run at the same time apart. A
        // directory left under the same name is cleared first, so old replays cannot satisfy a
        // check.
        dir = fs::temp_directory_path() / ("driftrails-replay-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Runs after a failed ASSERT as well, so the files are gone by the time a failure is read.
    // That is why the checks print the output or the file name themselves.
    void TearDown() override { fs::remove_all(dir); }

    // A data directory whose player stands on `track` (the privacy question answered).
    fs::path DataDirOnTrack(const std::string& name, int track) {
        fs::path d = dir / name;
        drift::UserDataSaveHolder save;
        save.currentTrack = track;
        save.policyAccepted = true;
        save.unlockedCars = {1};
        save.LastSelectedCarId = 1;
        save.lastTrackRateUsWasShowed = 1 << 30;
        // The save goes through the game's own storage class and JSON writer. `prefs` is local, so
        // it is destroyed before a caller starts a game on this directory.
        engine::SqlitePreferenceStorage prefs(d);
        prefs.SetString("user_saved_data", drift::ToJsonText(save));
        prefs.Save();
        return d;
    }
    // `env` stands before the program name, so the shell sets it for that one process. Each call
    // overwrites stderr.txt, so a test must read it before the next call.
    testsupport::ChildResult Game(const std::string& args, const std::string& env = "") {
        return testsupport::RunShell(env + " " + DRIFTRAILS_EXE + " " + args + " 2>" + (dir / "stderr.txt").string());
    }
    testsupport::ChildResult Tool(const std::string& args) {
        return testsupport::RunShell(std::string(DRIFTRAILS_TOOL_EXE) + " " + args + " 2>" + (dir / "tool-stderr.txt").string());
    }
    // The order of `files` matters: the tests match output lines to replays by position.
    std::string Replays(const std::vector<fs::path>& files) {
        std::string args;
        for (const auto& f : files) args += " --replay " + f.string();
        return args;
    }
    fs::path dir;
};

TEST_F(ReplayTest, AutoplayedRacesOnFourKindsOfTrackReplayToTheSameSummary) {
    struct Run {
        int track;
        unsigned seed;
        const char* skill;
    };
    // Tracks 1, 10 and 26 and a bonus level (5), weak and sharp players; each run plays on from there.
    const Run runs[] = {{1, 11, "0.3"}, {1, 12, "0.9"}, {10, 13, "0.5"}, {10, 14, "1"},
                        {26, 15, "0.2"}, {26, 16, "0.8"}, {5, 17, "0.6"}, {5, 18, "0.95"}};
    // Both lists grow by four per run, so index i means the same race in each. Index 5, for
    // example, is the second race of the second run: race-002.drr in rec-12.
    std::vector<std::string> recordedLines;
    std::vector<fs::path> files;
    for (const Run& r : runs) {
        fs::path data = DataDirOnTrack("data-" + std::to_string(r.seed), r.track);
        fs::path rec = dir / ("rec-" + std::to_string(r.seed));
        auto played = Game("--headless --autoplay --races 4 --ads none --seed " + std::to_string(r.seed) +
                           " --autoplay-skill " + r.skill + " --data-dir " + data.string() + " --record " + rec.string());
        ASSERT_EQ(played.exitCode, 0) << played.out;
        auto lines = Lines(played.out);
        ASSERT_EQ(lines.size(), 4u) << played.out;
        // Checked for the first race alone, since the later ones play on from the starting track.
        EXPECT_EQ(nlohmann::json::parse(lines[0])["track"], r.track);
        recordedLines.insert(recordedLines.end(), lines.begin(), lines.end());
        // The fixed "00" gives race-001 to race-004; the name pattern holds for one-digit numbers.
        for (int i = 1; i <= 4; ++i) files.push_back(rec / ("race-00" + std::to_string(i) + ".drr"));
        // The data directory keeps the last and the best replay of each track too.
        EXPECT_TRUE(fs::exists(data / "replays" / ("track-" + std::to_string(r.track) + "-last-1.drr")));
    }
    ASSERT_EQ(files.size(), 32u);
    // One process re-simulates all of them.
    auto replayed = Game("--headless --data-dir " + (dir / "replay-data").string() + Replays(files));
    EXPECT_EQ(replayed.exitCode, 0) << replayed.out;
    auto lines = Lines(replayed.out);
    ASSERT_EQ(lines.size(), 64u) << replayed.out;
    std::set<int> tracks;
    for (size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(WithoutRace(lines[2 * i]), WithoutRace(recordedLines[i])) << files[i];
        EXPECT_EQ(lines[2 * i + 1], "{\"replay\":\"match\"}") << files[i];
        tracks.insert(nlohmann::json::parse(lines[2 * i])["track"].get<int>());
    }
    for (int t : {1, 10, 26, 5}) EXPECT_TRUE(tracks.count(t)) << t;
}

TEST_F(ReplayTest, ARaceInAWindowWithRealFrameTimesReplaysHeadless) {
    // Eight seconds of wall clock: the garage, then a race cut short when the frames run out.
    fs::path rec = dir / "rec";
    // There is no --headless here: the offscreen SDL driver gives the game a window without a
    // display. At 60 frames a second, 480 frames take about eight seconds.
    auto played = Game("--autoplay --seed 3 --frames 480 --ads none --data-dir " + (dir / "data").string() +
                           " --record " + rec.string(),
                       "SDL_VIDEODRIVER=offscreen");
    ASSERT_EQ(played.exitCode, 0) << played.out;
    const fs::path file = rec / "race-001.drr";
    ASSERT_TRUE(fs::exists(file));
    auto shown = Tool("replay show " + file.string());
    ASSERT_EQ(shown.exitCode, 0);
    auto json = nlohmann::json::parse(shown.out);
    const auto& ticks = json["inputs"]["deltaTicks"];
    ASSERT_GT(ticks.size(), 60u);
    // Fixed steps would give one or very few distinct values; more than three shows that the
    // recording holds uneven frame times, which the headless replay must then reproduce.
    std::set<int> distinct(ticks.begin(), ticks.end());
    EXPECT_GT(distinct.size(), 3u) << "the frames ran on the wall clock";
    // The race must still be unfinished, so this also covers a recording that was closed in
    // mid-race.
    EXPECT_FALSE(json["summary"]["finished"].get<bool>());

    auto replayed = Game("--headless --replay " + file.string() + " --data-dir " + (dir / "replay-data").string());
    EXPECT_EQ(replayed.exitCode, 0) << replayed.out;
    EXPECT_EQ(replayed.lastLine(), "{\"replay\":\"match\"}") << replayed.out;
}

TEST_F(ReplayTest, EditedReplaysAreMismatchesNamingTheField) {
    fs::path data = DataDirOnTrack("data", 1);
    auto played = Game("--headless --autoplay --seed 5 --ads none --data-dir " + data.string() + " --record " +
                       (dir / "rec").string());
    ASSERT_EQ(played.exitCode, 0);
    auto shown = Tool("replay show " + (dir / "rec" / "race-001.drr").string());
    ASSERT_EQ(shown.exitCode, 0);
    const auto original = nlohmann::json::parse(shown.out);
    // Turns edited JSON back into a replay file. `j` is taken by value, so the caller's copy stays
    // as it was.
    auto pack = [&](const std::string& name, nlohmann::json j) {
        fs::path json = dir / (name + ".json"), out = dir / (name + ".drr");
        // The stream is a temporary that closes at the end of this statement, so the whole file is
        // written before the tool reads it.
        std::ofstream(json) << j.dump();
        auto r = Tool("replay pack " + json.string() + " " + out.string());
        // EXPECT is used because an ASSERT cannot return from a lambda that yields a value.
        EXPECT_EQ(r.exitCode, 0) << name;
        return out;
    };
    nlohmann::json pressMoved = original, deltaChanged = original, scoreRaised = original;
    for (auto& e : pressMoved["inputs"]["events"])
        if (e["kind"].get<std::string>().rfind("press", 0) == 0) {
            e["frame"] = e["frame"].get<int>() + 1;
            break;
        }
    // The race must have more than 200 entries: on a shorter array this index would append to it
    // instead of changing a recorded step.
    deltaChanged["inputs"]["deltaTicks"][200] = 1500;
    scoreRaised["summary"]["score"] = original["summary"]["score"].get<int>() + 1;
    std::vector<fs::path> files = {pack("press", pressMoved), pack("delta", deltaChanged), pack("score", scoreRaised)};

    auto replayed = Game("--headless --data-dir " + (dir / "replay-data").string() + Replays(files));
    // A mismatch exits with 3, distinct from 0 for a match and 1 for a file that cannot be played.
    EXPECT_EQ(replayed.exitCode, 3) << replayed.out;
    auto lines = Lines(replayed.out);
    ASSERT_EQ(lines.size(), 6u) << replayed.out;
    // Changed inputs can alter the race in several ways, so the first two edits may name any of
    // these fields. The raised score is pinned down exactly below.
    const std::set<std::string> resultFields = {"stars", "score", "place", "hp", "gems", "tricks.CloseCall",
                                                "tricks.NearMiss", "tricks.Ball", "tricks.Zombie", "seconds",
                                                "finished", "frames", "trace"};
    for (int i = 0; i < 3; ++i) {
        auto verdict = nlohmann::json::parse(lines[size_t(2 * i + 1)]);
        EXPECT_EQ(verdict["replay"], "mismatch") << files[size_t(i)];
        EXPECT_TRUE(resultFields.count(verdict["field"].get<std::string>())) << verdict.dump();
    }
    // The inputs were not touched: the race plays as recorded, and the raised score is what differs.
    auto score = nlohmann::json::parse(lines[5]);
    EXPECT_EQ(score["field"], "score");
    EXPECT_EQ(score["recorded"].get<int>(), original["summary"]["score"].get<int>() + 1);
    EXPECT_EQ(score["replayed"].get<int>(), original["summary"]["score"].get<int>());
    // The summary line comes from the re-simulation, not from the file, so it equals the original
    // race despite the raised score.
    EXPECT_EQ(WithoutRace(lines[4]), WithoutRace(Lines(played.out)[0]));
}

TEST_F(ReplayTest, ACutOrRandomFileExitsOneAndChangesNothing) {
    fs::path data = DataDirOnTrack("data", 3);
    auto played = Game("--headless --autoplay --seed 9 --ads none --data-dir " + data.string() + " --record " +
                       (dir / "rec").string());
    ASSERT_EQ(played.exitCode, 0);
    const std::string good = ReadBytes(dir / "rec" / "race-001.drr");
    std::ofstream(dir / "cut.drr", std::ios::binary) << good.substr(0, good.size() / 2);
    std::string noise;
    unsigned x = 12345;
    // A fixed generator gives the same 400 bytes on each run. Unsigned arithmetic wraps, and the
    // top byte of each new state is taken; the first state is 3554416254, giving byte 211.
    for (int i = 0; i < 400; ++i) noise += char((x = x * 1103515245u + 12345u) >> 24);
    std::ofstream(dir / "noise.drr", std::ios::binary) << noise;
    // Taken after the recording run, so what that run stored is part of the baseline. The replays
    // below use this same directory, where a stray write would show.
    const auto before = Snapshot(data);
    // The last name is never created, which covers a path that does not exist.
    for (const char* name : {"cut.drr", "noise.drr", "missing.drr"}) {
        auto r = Game("--headless --replay " + (dir / name).string() + " --data-dir " + data.string());
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_TRUE(Lines(r.out).empty()) << r.out;
        std::string err = ReadBytes(dir / "stderr.txt");
        EXPECT_NE(err.find("cannot be played"), std::string::npos) << err;
    }
    // A good replay also plays without touching the player's store.
    auto ok = Game("--headless --replay " + (dir / "rec" / "race-001.drr").string() + " --data-dir " + data.string());
    EXPECT_EQ(ok.exitCode, 0) << ok.out;
    EXPECT_EQ(Snapshot(data), before);
}

TEST_F(ReplayTest, ARaceAgainstGhostsEndsExactlyAsItDoesWithout) {
    // The day's best, raced headless (nothing drawn, so no ghost), drives both ghosts of a race in a
    // window: as the day's best and as a friend's pasted run. The window's frames are fixed 1/60 s
    // (--screenshot), so the same seed must give the same race, ghosts or not.
    const std::string daily = " --daily 2027-01-03 --autoplay --seed 21 --ads none";
    auto alone = Game("--headless" + daily + " --data-dir " + DataDirOnTrack("alone", 1).string());
    ASSERT_EQ(alone.exitCode, 0) << alone.out;
    ASSERT_EQ(Lines(alone.out).size(), 1u) << alone.out;
    const fs::path best = dir / "alone" / "replays" / "daily-20822-best.drr";
    ASSERT_TRUE(fs::exists(best));

    // Prepares a new player with the same best run stored under both ghost names, races in a
    // window, and returns the result together with the game's log.
    auto withGhosts = [&](const std::string& name, bool on, const std::string& frames) {
        fs::path data = DataDirOnTrack(name, 1);
        engine::SqlitePreferenceStorage prefs(data);
        if (!on) prefs.SetInt("ghostsOn", 0);
        // `prefs` is still open when the game starts below, so the setting is saved explicitly
        // beforehand.
        prefs.Save();
        fs::create_directories(data / "replays");
        fs::copy_file(best, data / "replays" / "daily-20822-best.drr");
        fs::copy_file(best, data / "replays" / "daily-2027-01-03-friend.drr");
        auto r = Game(daily + frames + " --window 180x320 --screenshot " + (dir / (name + ".png")).string() +
                          " --data-dir " + data.string(),
                      "SDL_VIDEODRIVER=offscreen");
        EXPECT_EQ(r.exitCode, 0) << r.out;
        return std::make_pair(r, ReadBytes(data / "driftrails.log"));
    };
    auto [raced, log] = withGhosts("ghosts", true, "");
    ASSERT_EQ(Lines(raced.out).size(), 1u) << raced.out;
    // The whole line is compared, race number included, since each process runs a single race.
    EXPECT_EQ(Lines(raced.out)[0], Lines(alone.out)[0]);
    EXPECT_NE(log.find("Ghost: racing against the best run on daily-20822"), std::string::npos) << log;
    EXPECT_NE(log.find("Ghost: racing against the friend's run of 2027-01-03"), std::string::npos) << log;

    // Turned off in the settings: the race starts (by frame 450) with no ghost.
    auto [off, offLog] = withGhosts("off", false, " --frames 600");
    EXPECT_NE(offLog.find("Ghost: none this race (ghosts are turned off in the settings)"), std::string::npos) << offLog;
    // This shorter text is the common start of both messages expected above, so it rules out
    // either ghost.
    EXPECT_EQ(offLog.find("Ghost: racing"), std::string::npos) << offLog;
}

} // namespace
