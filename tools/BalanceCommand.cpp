/*
 * Plays autopiloted races in child processes and turns their results into a table, a CSV file and
 * a chart, or into a log of one player's progress. BalanceCommand parses the options, makes a
 * temporary work folder, settles which assets to use and loads the design document before a race
 * starts. A per-track run builds parallel lists of jobs and starting saves; PlayAll forks a child
 * per job, reads its summary line through a pipe and stores the result at the job's index, an
 * order Summarize relies on. A campaign plays one race at a time on a single save folder, so each
 * race continues from the one before.
 */
#include "BalanceCommand.h"
#include "PlotCanvas.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/SqlitePreferenceStorage.h"
#include "game/app/GameMain.h"
#include "game/design_data/DB.h"
#include "game/design_data/DesignRecords.h"
#include "game/progress/UserDataSaveHolder.h"

namespace fs = std::filesystem;

namespace {

constexpr int EXIT_OK = 0;
// Also the exit code of a child whose game threw; the parent counts a nonzero exit code as a
// failed race.
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;
// The starting save reaches the child under this key in the preference storage, so it has to be
// the key the game itself loads from.
constexpr const char* SAVE_KEY = "user_saved_data";
// A race that takes longer than this in wall time is stuck: the child is killed and the race reported.
constexpr double RACE_WALL_LIMIT_S = 120.0;

// The defaults named in this text are written by hand; change them together with the initial
// values in Options and the start of BalanceCommand.
const char* BALANCE_USAGE =
    "usage: driftrails-tool balance [--tracks A-B] [--races N] [--car ID] [--upgrades E,W,T] [--skill 0..1]\n"
    "                               [--seed S] [--jobs N] [--dictionaries FILE] [--assets DIR] [--out DIR]\n"
    "                               [--ads ready|none] [--campaign N]\n"
    "  Plays autopiloted races headless and writes a table per track (also DIR/balance.csv) and a chart\n"
    "  (DIR/balance.png) of the 3-star rate and race length. Every race starts from its own save on its\n"
    "  track with its own seed, so the numbers are the same whatever --jobs is.\n"
    "  --tracks A-B       track numbers to play (default 1-30; one number plays one track)\n"
    "  --races N          races per track (default 50)\n"
    "  --car ID           the car driven (default: the document's default car)\n"
    "  --upgrades E,W,T   engine, wheels and turbo levels bought for that car (default 0,0,0)\n"
    "  --skill S          the autopilot's skill, 0 (weak) to 1 (sharp), default 0.8\n"
    "  --seed S           base seed (default 1)\n"
    "  --jobs N           races played at once (default: every core)\n"
    "  --dictionaries F   a design document to try instead of the shipped one\n"
    "  --out DIR          where balance.csv and balance.png go (default ./balance)\n"
    "  --ads ready|none   rewarded videos available to the player (default ready)\n"
    "  --campaign N       one player from a fresh save plays N races through the garage; the table shows\n"
    "                     the track reached, the gems, and when each upgrade and car became affordable\n";

int BalanceUsage(const std::string& complaint) {
    std::cerr << "driftrails-tool balance: " << complaint << "\n\n" << BALANCE_USAGE;
    return EXIT_USAGE;
}

// Starts with the defaults; ParseOptions overwrites the fields whose options were given, so a
// repeated option takes its last value.
struct Options {
    int firstTrack = 1, lastTrack = 30;
    int races = 50;
    int car = 0; // 0: the document's default car
    std::array<int, 3> upgrades{0, 0, 0};
    float skill = 0.8f;
    unsigned seed = 1;
    // BalanceCommand replaces this with the number of cores before parsing, so that --jobs still
    // has the last word.
    int jobs = 1;
    std::string dictionaries;
    std::string assets = DRIFT_SOURCE_ASSETS;
    std::string out = "balance";
    int campaign = 0;
    std::string ads = "ready"; // whether the player may watch rewarded videos (doubling rewards, video upgrades)
};

// Accepts the text only if stol used it to the end: "12" passes and "12x" fails. Text without
// digits, or a number too big for long, makes stol throw, which also ends in false. After a false
// return v may already hold the leading number, so callers must not use it.
bool ParseInt(const std::string& s, long& v) {
    try {
        size_t used = 0;
        v = std::stol(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}

// Returns the complaint to show, or nullopt when the arguments are good. Parsing goes on after
// --help, so a bad option later in the line still gives a complaint, and the caller looks at the
// complaint first.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args, Options& o, bool& help) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as an option. It returns false at the end of the list.
        auto value = [&]() {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        long n = 0;
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--tracks") {
            if (!value()) return "--tracks needs A-B";
            // "5-9" splits at the first dash into 5 and 9, while "5" has no dash and gives lo = hi
            // = 5. In "-5" the part before the dash is empty, so ParseInt rejects it.
            const auto dash = v.find('-');
            long lo = 0, hi = 0;
            if (dash == std::string::npos ? !ParseInt(v, lo) : !ParseInt(v.substr(0, dash), lo) || !ParseInt(v.substr(dash + 1), hi))
                return "--tracks needs A-B, e.g. 1-30";
            if (dash == std::string::npos) hi = lo;
            if (lo < 1 || hi < lo || hi > 100000) return "--tracks needs 1 <= A <= B";
            o.firstTrack = int(lo), o.lastTrack = int(hi);
        } else if (a == "--races") {
            if (!value() || !ParseInt(v, n) || n < 1 || n > 100000) return "--races needs a number from 1";
            o.races = int(n);
        } else if (a == "--car") {
            if (!value() || !ParseInt(v, n) || n < 1) return "--car needs a car id";
            o.car = int(n);
        } else if (a == "--upgrades") {
            if (!value()) return "--upgrades needs E,W,T";
            std::stringstream ss(v);
            std::string part;
            int k = 0;
            // The check on k comes before the write, so a fourth level is refused instead of
            // written past the array. "1,2" leaves the loop with k = 2 and is refused below.
            while (std::getline(ss, part, ',')) {
                if (k >= 3 || !ParseInt(part, n) || n < 0 || n > 1000) return "--upgrades needs three levels E,W,T";
                o.upgrades[size_t(k++)] = int(n);
            }
            if (k != 3) return "--upgrades needs three levels E,W,T";
        } else if (a == "--skill") {
            if (!value()) return "--skill needs a number from 0 to 1";
            char* end = nullptr;
            const float s = std::strtof(v.c_str(), &end);
            // Written as a negated range test so that "nan", which strtof accepts, is refused too:
            // each comparison with NaN is false.
            if (end == v.c_str() || *end || !(s >= 0 && s <= 1)) return "--skill needs a number from 0 to 1";
            o.skill = s;
        } else if (a == "--seed") {
            if (!value() || !ParseInt(v, n) || n < 0 || n > 0xffffffffL) return "--seed needs a whole number from 0";
            o.seed = unsigned(n);
        } else if (a == "--jobs") {
            if (!value() || !ParseInt(v, n) || n < 1 || n > 256) return "--jobs needs a number from 1 to 256";
            o.jobs = int(n);
        } else if (a == "--dictionaries") {
            if (!value()) return "--dictionaries needs a file";
            o.dictionaries = v;
        } else if (a == "--assets") {
            if (!value()) return "--assets needs a folder";
            o.assets = v;
        } else if (a == "--out") {
            if (!value()) return "--out needs a folder";
            o.out = v;
        } else if (a == "--ads") {
            if (!value() || (v != "ready" && v != "none")) return "--ads needs ready or none";
            o.ads = v;
        } else if (a == "--campaign") {
            if (!value() || !ParseInt(v, n) || n < 1 || n > 100000) return "--campaign needs a number of races from 1";
            o.campaign = int(n);
        } else {
            return "unknown option " + a;
        }
    }
    return std::nullopt;
}

// Every race's seed comes from the base seed, the track and the race's index alone.
unsigned RaceSeed(unsigned base, int track, int index) {
    // Puts the base seed in the upper half, the track 16 bits up and the index at the bottom: base
    // 1, track 2, index 3 gives 0x0000000100020003. The shifts and multiplications below then
    // spread such close inputs apart, so neighbouring races get unrelated seeds.
    uint64_t z = (uint64_t(base) << 32) ^ (uint64_t(unsigned(track)) << 16) ^ uint64_t(unsigned(index));
    z += 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    // Keeps 31 bits, so the seed also fits a signed int without turning negative.
    return unsigned((z ^ (z >> 31)) & 0x7fffffffu);
}

// One race as the parent sees it. The numbers count only when ok is true; otherwise error says
// why, and some fields may have been filled before the failure.
struct RaceResult {
    bool ok = false;
    std::string error;
    int track = 0;
    bool bonus = false;
    int stars = 0;
    double score = 0, target = 0;
    int place = 0, hp = 0, collectedGems = 0, tricks = 0;
    double seconds = 0;
    bool advanced = false;
    unsigned seed = 0;
    std::optional<drift::UserDataSaveHolder> saveAfter; // campaign only
};

// What one child has to play. PlayAll finds the starting save at the job's own index in a second
// list, so both lists must stay in step wherever writeSave is true.
struct Job {
    int track = 0; // 0: whatever the save says (campaign)
    int index = 0;
    unsigned seed = 0;
    // Holds the child's save and its stderr.txt. Children that run at the same time need different
    // folders.
    fs::path dataDir;
    bool writeSave = true; // per-track races start from a save of their own
    bool readSaveAfter = false;
};

// Gives nullopt both when the folder holds no save and when its text does not parse. PlayAll calls
// it after the child has been reaped, so the game is no longer writing there.
std::optional<drift::UserDataSaveHolder> ReadSave(const fs::path& dataDir) {
    engine::SqlitePreferenceStorage prefs(dataDir);
    if (!prefs.HasKey(SAVE_KEY)) return std::nullopt;
    drift::UserDataSaveHolder record;
    try {
        drift::FromJsonText(prefs.GetString(SAVE_KEY, ""), record);
    } catch (...) {
        return std::nullopt;
    }
    return record;
}

void WriteSave(const fs::path& dataDir, const drift::UserDataSaveHolder& record) {
    engine::SqlitePreferenceStorage prefs(dataDir);
    prefs.SetString(SAVE_KEY, drift::ToJsonText(record));
    prefs.Save();
}

// The starting save of a per-track race: the track, the car with its upgrades, the privacy question
// already answered (the dialog is not what is being measured).
drift::UserDataSaveHolder StartingSave(const Options& o, int defaultCar, int track) {
    drift::UserDataSaveHolder r;
    r.currentTrack = track;
    r.policyAccepted = true;
    // Car 0 means the option was not given, which is why ParseOptions refuses ids below 1.
    const int car = o.car ? o.car : defaultCar;
    r.unlockedCars = {car};
    r.LastSelectedCarId = car;
    // The index is cast straight to UpgradeType, so the option's order E,W,T has to match the
    // enum's values 0, 1 and 2. Levels of 0 are left out, as LevelOf also reads a missing entry as
    // 0.
    for (int k = 0; k < 3; ++k)
        if (o.upgrades[size_t(k)] > 0) r.carUpgardeLvls.push_back({car, drift::UpgradeType(k), o.upgrades[size_t(k)]});
    r.lastTrackRateUsWasShowed = 1 << 30; // no review prompt in the middle of a measurement
    return r;
}

// The child always gets "--races 1": one process plays one race, so a crash or a hang costs that
// race alone and its seed is enough to play it again.
std::vector<std::string> GameArgs(const Options& o, const std::string& assets, const Job& job) {
    return {"--headless", "--autoplay", "--autoplay-skill", std::to_string(o.skill), "--seed", std::to_string(job.seed),
            "--data-dir", job.dataDir.string(), "--assets", assets, "--log-level", "error", "--races", "1", "--ads", o.ads};
}

// Runs in the child process: it plays one race and prints its summary line into the pipe.
[[noreturn]] void ChildPlay(const Options& o, const std::string& assets, const Job& job, int writeFd,
                            const drift::UserDataSaveHolder* save) {
    // The save is written here in the child, before the game starts, so the parent opens no
    // storage for a per-track race.
    if (save) WriteSave(job.dataDir, *save);
    std::fflush(stdout);
    // From here on, what the game prints to stdout goes into the pipe. The descriptor it was
    // copied from is closed, leaving stdout as this process's write end, so the parent sees the
    // end of the output when the child exits.
    dup2(writeFd, STDOUT_FILENO);
    close(writeFd);
    const std::string errPath = (job.dataDir / "stderr.txt").string();
    // The game's messages go to a file because many children would mix them on one terminal and
    // break the progress bar. The parent quotes the last line of the file when the race fails.
    if (FILE* err = std::fopen(errPath.c_str(), "w")) dup2(fileno(err), STDERR_FILENO);
    int rc = EXIT_FAILED;
    try {
        rc = drift::GameMain(GameArgs(o, assets, job), "driftrails-tool", DRIFT_SOURCE_ASSETS);
    } catch (...) {
    }
    // _exit does not flush the C or C++ streams, so the summary line could be lost in a buffer
    // without these two calls.
    std::cout.flush();
    std::fflush(stdout);
    // Ends the process without returning into the copied stack of the parent, where the Cleanup
    // object of BalanceCommand would delete the work folder that other races still use. It also
    // skips the exit handlers inherited from the parent.
    _exit(rc);
}

// A started child. It is read while fd is open; fd becomes -1 once its output has ended, and then
// the child waits to be reaped and its output parsed.
struct Running {
    pid_t pid = -1;
    int fd = -1;
    // Index into the job and result lists, since children finish in any order.
    size_t job = 0;
    std::string output;
    std::chrono::steady_clock::time_point started;
    bool killed = false;
};

bool ParseSummary(const std::string& output, RaceResult& r) {
    std::stringstream ss(output);
    std::string line;
    while (std::getline(ss, line)) {
        // The game may print other lines too, so those that do not begin with this exact text are
        // passed over. The first line that does decides the result.
        if (line.rfind("{\"race\"", 0) != 0) continue;
        try {
            // A missing field or a wrong type throws from at() or get() and lands in the catch
            // below. ok is set last, so a summary read halfway never counts as a good race.
            auto j = nlohmann::json::parse(line);
            r.track = j.at("track").get<int>();
            r.bonus = j.at("mode").get<std::string>() == "BonusLvl";
            r.stars = j.at("stars").get<int>();
            r.score = j.at("score").get<double>();
            r.target = j.at("target").get<double>();
            r.place = j.at("place").get<int>();
            r.hp = j.at("hp").get<int>();
            r.collectedGems = j.at("gems").get<int>();
            r.tricks = 0;
            // Adds up the counts of the different tricks: {"a": 2, "b": 1} gives 3.
            for (const auto& [k, v] : j.at("tricks").items()) r.tricks += v.get<int>();
            r.advanced = j.at("advanced").get<bool>();
            r.seconds = j.at("seconds").get<double>();
            r.seed = j.at("seed").get<unsigned>();
            r.ok = true;
            return true;
        } catch (const std::exception& e) {
            r.error = std::string("unreadable summary: ") + e.what();
            return false;
        }
    }
    if (r.error.empty()) r.error = "no summary line";
    return false;
}

// Draws on stderr, so the table on stdout can be redirected by itself, and stays silent when
// stderr is not a terminal.
class ProgressBar {
public:
    explicit ProgressBar(size_t total) : m_total(total), m_tty(isatty(STDERR_FILENO)) {}
    void Show(size_t done) {
        if (!m_tty) return;
        const int width = 40;
        // With 15 of 60 races done, 0.25 * 40 fills 10 of the 40 places. A total of 0 shows a full
        // bar, which avoids a division by zero.
        const int filled = m_total ? int(double(done) / double(m_total) * width) : width;
        std::fprintf(stderr, "\r[%s%s] %zu/%zu races", std::string(size_t(filled), '#').c_str(),
                     std::string(size_t(width - filled), ' ').c_str(), done, m_total);
        std::fflush(stderr);
    }
    void Done() {
        if (m_tty) std::fprintf(stderr, "\n");
    }

private:
    size_t m_total;
    bool m_tty;
};

// Plays every job, at most `jobs` at once, one child process each; results in job order.
std::vector<RaceResult> PlayAll(const Options& o, const std::string& assets, const std::vector<Job>& jobs,
                                const std::vector<drift::UserDataSaveHolder>& saves, bool showProgress) {
    // Sized up front so that each result can be stored at its job's index, whatever the order in
    // which the children end.
    std::vector<RaceResult> results(jobs.size());
    std::vector<Running> running;
    size_t next = 0, done = 0;
    ProgressBar bar(jobs.size());
    if (showProgress) bar.Show(0);
    // Turns a reaped child into its result. A kill or a bad exit sets error first, and then the
    // output is not parsed, so a summary printed before a crash does not make the race count.
    auto finish = [&](Running& r, int status) {
        RaceResult& res = results[r.job];
        if (r.killed) {
            res.error = "stuck: killed after " + std::to_string(int(RACE_WALL_LIMIT_S)) + " s";
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            res.error = WIFSIGNALED(status) ? "the game crashed (signal " + std::to_string(WTERMSIG(status)) + ")"
                                            : "the game exited with code " + std::to_string(WEXITSTATUS(status));
        }
        if (res.error.empty()) ParseSummary(r.output, res);
        if (res.ok && jobs[r.job].readSaveAfter) res.saveAfter = ReadSave(jobs[r.job].dataDir);
        if (!res.ok) {
            // The last non-empty line of the child's stderr usually says the most about a failure,
            // so it is added in brackets. A missing file just leaves the error as it is.
            std::ifstream err(jobs[r.job].dataDir / "stderr.txt");
            std::string line, last;
            while (std::getline(err, line))
                if (!line.empty()) last = line;
            if (!last.empty()) res.error += " (" + last + ")";
        }
        ++done;
        if (showProgress) bar.Show(done);
    };
    // Each pass fills the free places, collects output, then kills or reaps children. The loop
    // ends when done reaches the number of jobs, so a job that could not be started has to be
    // counted as done too.
    while (done < jobs.size()) {
        while (next < jobs.size() && running.size() < size_t(std::max(1, o.jobs))) {
            int fds[2];
            if (pipe(fds) != 0) {
                results[next].error = "cannot make a pipe";
                ++next, ++done;
                continue;
            }
            // fork copies unwritten buffers. Without these flushes the child would print the
            // parent's pending text, such as the campaign's rows, a second time.
            std::fflush(stdout);
            std::fflush(stderr);
            const pid_t pid = fork();
            if (pid == 0) {
                close(fds[0]);
                ChildPlay(o, assets, jobs[next], fds[1], jobs[next].writeSave ? &saves[next] : nullptr);
            }
            // The parent must drop its write end, or the pipe would never report its end. Doing it
            // before the next fork also keeps later children from inheriting it and holding this
            // race's pipe open.
            close(fds[1]);
            if (pid < 0) {
                close(fds[0]);
                results[next].error = "cannot start a race process";
                ++next, ++done;
                continue;
            }
            running.push_back({pid, fds[0], next, {}, std::chrono::steady_clock::now(), false});
            ++next;
        }
        // Rebuilt in each pass because children come and go. Those whose pipe is already closed
        // are left out and wait for waitpid.
        std::vector<pollfd> polls;
        for (auto& r : running)
            if (r.fd >= 0) polls.push_back({r.fd, POLLIN, 0});
        // The 20 ms limit keeps the time check below running even when no child prints. With no
        // pipe left to watch, a short sleep stops the loop from spinning while children exit.
        if (!polls.empty()) poll(polls.data(), polls.size(), 20);
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (auto& r : running) {
            if (r.fd < 0) continue;
            for (const auto& p : polls) {
                if (p.fd != r.fd || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
                char buf[4096];
                // Takes at most 4096 bytes per pass; if more is waiting, the next poll returns at
                // once. After a hang-up, read still hands out what is left in the pipe and then
                // returns 0, so the pipe is closed after its last byte.
                const ssize_t n = read(r.fd, buf, sizeof buf);
                if (n > 0) r.output.append(buf, size_t(n));
                else {
                    close(r.fd);
                    r.fd = -1;
                }
            }
        }
        // i moves on only in the last branch. After an erase the next child has slid into this
        // place, and after a forced close the same child is looked at again.
        for (size_t i = 0; i < running.size();) {
            Running& r = running[i];
            const double age = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.started).count();
            if (!r.killed && age > RACE_WALL_LIMIT_S) {
                kill(r.pid, SIGKILL);
                r.killed = true;
            }
            int status = 0;
            // Reaps a child once its pipe is closed, so finish has the whole output. A living
            // child is asked without waiting, because it may close its output a moment before it
            // exits; a killed one is sure to end, so here the wait may block.
            if (r.fd < 0 && waitpid(r.pid, &status, r.killed ? 0 : WNOHANG) == r.pid) {
                finish(r, status);
                running.erase(running.begin() + long(i));
            } else if (r.killed && r.fd >= 0) {
                // A killed child's output is not needed, so its pipe is closed without reading to
                // the end. The next turn of this loop finds fd at -1 and reaps it.
                close(r.fd);
                r.fd = -1;
            } else {
                ++i;
            }
        }
    }
    if (showProgress) bar.Done();
    return results;
}

// The assets folder the races read: the real one, or a copy of its layout whose design document is the
// one under test (everything else linked, nothing copied but that file).
std::optional<std::string> PrepareAssets(const Options& o, const fs::path& work, std::string& assets) {
    // The links made below live in another folder, where a relative target would be looked up from
    // the link's own place, so the path is made absolute first. The function returns a complaint,
    // or nullopt when assets is ready to use.
    assets = fs::absolute(o.assets).string();
    if (o.dictionaries.empty()) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(o.dictionaries, ec)) return "cannot read " + o.dictionaries;
    const fs::path overlay = work / "assets";
    // DB is made as a real folder, not a link, because one file in it has to differ from the
    // original.
    fs::create_directories(overlay / "DB", ec);
    for (const auto& e : fs::directory_iterator(assets, ec))
        if (e.path().filename() != "DB") fs::create_directory_symlink(e.path(), overlay / e.path().filename(), ec);
    for (const auto& e : fs::directory_iterator(fs::path(assets) / "DB", ec)) {
        // Must be left out: copy_file refuses to write over an existing target, so a link of this
        // name would make the copy below fail.
        if (e.path().filename() == "dictionaries.json") continue;
        if (e.is_directory()) fs::create_directory_symlink(e.path(), overlay / "DB" / e.path().filename(), ec);
        else fs::create_symlink(e.path(), overlay / "DB" / e.path().filename(), ec);
    }
    fs::copy_file(o.dictionaries, overlay / "DB" / "dictionaries.json", ec);
    if (ec) return "cannot prepare the assets with " + o.dictionaries + ": " + ec.message();
    assets = overlay.string();
    return std::nullopt;
}

// An empty file gives an empty text and true; false means the file could not be opened or a read
// failed.
bool ReadText(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return !in.bad();
}

// The gems a race brings: the reward for its stars plus those picked up on the track. Without a
// document, track settings or a reward list, the picked-up gems alone are counted.
int GemsReward(const drift::DB& db, const RaceResult& r) {
    const drift::JSONDataHolder* d = db.dataHolder();
    if (!d) return r.collectedGems;
    const drift::TrackGenerationSettings* s = r.bonus ? &d->trackBonusSettings : db.GetTrackSettingsByNum(r.track);
    if (!s || s->gemsRewardByStars.empty()) return r.collectedGems;
    // Stars start at 1 and the list at 0, and the clamp keeps odd values inside the list. With
    // rewards {10, 20, 30} and 5 gems collected, 2 stars give 25, while 0 stars use the first
    // entry and give 15.
    const int i = std::clamp(r.stars - 1, 0, int(s->gemsRewardByStars.size()) - 1);
    return s->gemsRewardByStars[size_t(i)] + r.collectedGems;
}

// The numbers for one track. While Summarize walks the results, most of the double fields hold
// sums; it then divides them by races, which leaves the three rates between 0 and 1.
struct TrackRow {
    int track = 0;
    int races = 0, failed = 0;
    double threeStar = 0, alive = 0, death = 0;
    double ratioMean = 0, ratioSd = 0, place = 0, tricks = 0, gems = 0, seconds = 0;
    bool bonus = false;
};

std::vector<TrackRow> Summarize(const Options& o, const drift::DB& db, const std::vector<RaceResult>& results) {
    std::vector<TrackRow> rows;
    for (int t = o.firstTrack; t <= o.lastTrack; ++t) {
        TrackRow row;
        row.track = t;
        std::vector<double> ratios;
        for (size_t i = 0; i < results.size(); ++i) {
            const RaceResult& r = results[i];
            // Finds the track from the position, not from r.track, because a failed race may have
            // no track. With tracks 5-7 and 50 races each, result 120 gives 120 / 50 = 2 and
            // belongs to track 7. The job list must therefore hold o.races entries per track, in
            // track order.
            if (int(i) / o.races != t - o.firstTrack) continue;
            if (!r.ok) {
                ++row.failed;
                continue;
            }
            ++row.races;
            row.bonus = row.bonus || r.bonus;
            // Three stars count only if the car survived. Dead and alive need not add up to 1, as
            // a survivor placed 13th or later is in neither.
            row.threeStar += r.stars >= 3 && r.hp > 0;
            row.death += r.hp <= 0;
            row.alive += r.hp > 0 && r.place < 13;
            // A race without a positive target enters as 0 instead of dividing by zero.
            ratios.push_back(r.target > 0 ? r.score / r.target : 0);
            row.place += r.place;
            row.tricks += r.tricks;
            row.gems += GemsReward(db, r);
            row.seconds += r.seconds;
        }
        // Averages are taken over the races that worked. If all of them failed, the row keeps its
        // zeros and races = 0, which DrawChart reads as no data.
        if (row.races > 0) {
            const double n = row.races;
            row.threeStar /= n, row.death /= n, row.alive /= n, row.place /= n, row.tricks /= n, row.gems /= n,
                row.seconds /= n;
            for (double x : ratios) row.ratioMean += x;
            row.ratioMean /= n;
            // Spread over n, not n - 1, so a single race gives 0. Ratios 0.8 and 1.2 have mean 1.0
            // and deviation 0.2.
            for (double x : ratios) row.ratioSd += (x - row.ratioMean) * (x - row.ratioMean);
            row.ratioSd = std::sqrt(row.ratioSd / n);
        }
        rows.push_back(row);
    }
    return rows;
}

std::string Fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

void PrintTable(std::ostream& out, const std::vector<TrackRow>& rows) {
    char line[256];
    std::snprintf(line, sizeof line, "%5s %5s %6s %6s %6s %6s %6s %6s %7s %6s %7s\n", "track", "races", "3star",
                  "alive", "death", "s/tgt", "sd", "place", "tricks", "gems", "seconds");
    out << line;
    for (const auto& r : rows) {
        // The text for failed races is a temporary string; it lives until this call ends, so
        // passing its c_str() here is fine, but the pointer must not be kept for later.
        std::snprintf(line, sizeof line, "%4d%s %5d %5.0f%% %5.0f%% %5.0f%% %6.2f %6.2f %6.2f %7.2f %6.1f %7.1f%s\n",
                      r.track, r.bonus ? "b" : " ", r.races, r.threeStar * 100, r.alive * 100, r.death * 100,
                      r.ratioMean, r.ratioSd, r.place, r.tricks, r.gems, r.seconds,
                      r.failed ? ("  (" + std::to_string(r.failed) + " failed)").c_str() : "");
        out << line;
    }
}

void WriteCsv(const fs::path& path, const std::vector<TrackRow>& rows) {
    std::ofstream csv(path);
    // The names must stay in the order of the values written below. Rates are fractions here and
    // percentages in the printed table: 0.5000 against 50%.
    csv << "track,bonus,races,failed,three_star_rate,finish_alive_rate,death_rate,score_to_target_mean,"
           "score_to_target_sd,mean_place,tricks_per_race,gems_per_race,race_seconds\n";
    for (const auto& r : rows)
        csv << r.track << ',' << (r.bonus ? 1 : 0) << ',' << r.races << ',' << r.failed << ',' << Fixed(r.threeStar, 4)
            << ',' << Fixed(r.alive, 4) << ',' << Fixed(r.death, 4) << ',' << Fixed(r.ratioMean, 4) << ','
            << Fixed(r.ratioSd, 4) << ',' << Fixed(r.place, 3) << ',' << Fixed(r.tricks, 3) << ',' << Fixed(r.gems, 2)
            << ',' << Fixed(r.seconds, 2) << '\n';
}

// The designer's goal band for the 3-star rate: 80 % or more on the first tracks, easing to 30-60 % by
// track 20 and after.
std::pair<double, double> StarGoal(int track) {
    if (track <= 3) return {0.8, 1.0};
    if (track >= 20) return {0.3, 0.6};
    // Runs from 0 at track 3 to 1 at track 20, so the band has no jump at either end. Track 10
    // gives 7 / 17 = 0.41 and a band of about 0.59 to 0.84.
    const double k = double(track - 3) / 17.0;
    return {0.8 + (0.3 - 0.8) * k, 1.0 + (0.6 - 1.0) * k};
}

// Draws in layers, later ones over earlier ones: goal bands, grid and axes, lines, dots, then
// captions. Returns whether the image could be saved.
bool DrawChart(const fs::path& path, const std::vector<TrackRow>& rows) {
    using plot::Rgb;
    const int W = 1000, H = 560, left = 80, right = 80, top = 70, bottom = 70;
    plot::Canvas img(W, H, {250, 250, 246});
    const int pw = W - left - right, ph = H - top - bottom;
    const int n = int(rows.size());
    const double maxSeconds = 90;
    // Spreads the rows evenly from the left edge to the right one; a single row sits in the
    // middle, which also avoids dividing by n - 1 = 0.
    auto px = [&](double i) { return left + (n <= 1 ? pw / 2.0 : (i / double(n - 1)) * pw); };
    // y grows downwards, so a rate of 1 lies at the top. The plot is 420 pixels high, so 0.75
    // gives 70 + 0.25 * 420 = 175.
    auto pyRate = [&](double r) { return top + (1 - r) * ph; };
    // Uses the same height for 0 to 90 seconds: 60 s lies at y = 210 and 30 s at y = 350.
    auto pySec = [&](double s) { return top + (1 - s / maxSeconds) * ph; };
    const Rgb starColor{214, 150, 20}, secColor{40, 110, 190}, grid{220, 220, 214}, ink{60, 60, 60};
    // Goal bands: the 3-star band per track (amber) and races of 30-60 s (blue).
    for (int x = left; x <= left + pw; ++x) {
        // The reverse of px: turns a pixel column into a row position and takes the nearest row's
        // track. With 30 rows, column 500 gives 420 / 840 * 29 = 14.5, which rounds to row 15.
        const double fi = n <= 1 ? 0 : double(x - left) / pw * (n - 1);
        const int track = rows.empty() ? 1 : rows[size_t(std::clamp(int(std::lround(fi)), 0, n - 1))].track;
        const auto [lo, hi] = StarGoal(track);
        // The upper goal has the smaller y, so the loop runs from hi down the image to lo.
        for (int y = int(pyRate(hi)); y <= int(pyRate(lo)); ++y) img.Blend(x, y, starColor, 0.18f);
        for (int y = int(pySec(60)); y <= int(pySec(30)); ++y) img.Blend(x, y, secColor, 0.10f);
    }
    // Both scales share the five grid lines: 0 to 100 % on the left, and 0 to 90 seconds, cut to
    // whole numbers (22 for 22.5), on the right.
    for (int k = 0; k <= 4; ++k) {
        const int y = int(pyRate(k / 4.0));
        img.Rect(left, y, left + pw + 1, y + 1, grid);
        img.Text(left - 44, y - 7, std::to_string(k * 25) + "%", 2, starColor);
        img.Text(left + pw + 8, y - 7, std::to_string(int(maxSeconds * k / 4)) + "S", 2, secColor);
    }
    img.Rect(left, top, left + 1, top + ph + 1, ink);
    img.Rect(left, top + ph, left + pw + 1, top + ph + 1, ink);
    for (int i = 0; i < n; ++i) {
        const int x = int(px(i));
        img.Rect(x, top + ph, x + 1, top + ph + 6, ink);
        // With more than 15 tracks every second one is labelled, and the last one too, so the end
        // of the range can be read.
        if (n <= 15 || i % 2 == 0 || i == n - 1) {
            const std::string t = std::to_string(rows[size_t(i)].track);
            img.Text(x - plot::Canvas::TextWidth(t, 2) / 2, top + ph + 12, t, 2, ink);
        }
    }
    for (int i = 0; i + 1 < n; ++i) {
        const auto &a = rows[size_t(i)], &b = rows[size_t(i + 1)];
        // A track without a finished race leaves a gap in both lines; joining its zeros would show
        // a drop that was not measured.
        if (a.races && b.races) {
            img.Line(float(px(i)), float(pySec(a.seconds)), float(px(i + 1)), float(pySec(b.seconds)), 1.5f, secColor);
            img.Line(float(px(i)), float(pyRate(a.threeStar)), float(px(i + 1)), float(pyRate(b.threeStar)), 2.0f,
                     starColor);
        }
    }
    for (int i = 0; i < n; ++i) {
        const auto& r = rows[size_t(i)];
        if (!r.races) continue;
        img.Disc(float(px(i)), float(pySec(r.seconds)), 4, secColor);
        img.Disc(float(px(i)), float(pyRate(r.threeStar)), 5, r.bonus ? Rgb{150, 80, 200} : starColor);
    }
    img.Text(left, 18, "3-STAR RATE", 3, starColor);
    img.Text(left + 250, 18, "RACE SECONDS", 3, secColor);
    img.Text(left + 520, 24, "SHADED: GOALS   PURPLE: BONUS", 2, ink);
    img.Text(left + pw / 2 - 60, H - 28, "TRACK NUMBER", 2, ink);
    return img.Save(path.string());
}

// A save lists no entry for an upgrade that was not bought, so a missing one means level 0.
int LevelOf(const drift::UserDataSaveHolder& s, int car, drift::UpgradeType type) {
    for (const auto& u : s.carUpgardeLvls)
        if (u.carId == car && u.upgradeType == type) return u.lvl;
    return 0;
}

// Plays the races one after another on a single data folder, so what the player earned and bought
// carries over. It needs a loaded document, which BalanceCommand checks before the call.
int RunCampaign(const Options& o, const std::string& assets, const fs::path& work, const drift::DB& db) {
    const drift::JSONDataHolder& d = *db.dataHolder();
    const fs::path dir = work / "campaign";
    fs::create_directories(dir);
    drift::UserDataSaveHolder fresh;
    fresh.policyAccepted = true;
    fresh.lastTrackRateUsWasShowed = 1 << 30;
    WriteSave(dir, fresh);
    std::map<std::string, int> firstAffordable; // what -> race after which the player could pay for it
    std::ofstream csv(fs::path(o.out) / "campaign.csv");
    csv << "race,track,mode,stars,hp,place,gems_after,track_after,car,engine,wheels,turbo,newly_affordable\n";
    std::printf("%4s %5s %5s %3s %5s %6s %6s %4s %-8s %s\n", "race", "track", "stars", "hp", "place", "gems", "next",
                "car", "E/W/T", "became affordable");
    for (int i = 0; i < o.campaign; ++i) {
        Job job;
        job.index = i;
        // The track is not known before the race, so 0 stands in for it. Per-track runs start at
        // track 1, and the index alone sets the campaign's races apart.
        job.seed = RaceSeed(o.seed, 0, i);
        job.dataDir = dir;
        // Writing a save before each race would throw away the player's progress. The save in the
        // call below only fills the list and is not read.
        job.writeSave = false;
        job.readSaveAfter = true;
        auto results = PlayAll(o, assets, {job}, {drift::UserDataSaveHolder{}}, false);
        const RaceResult& r = results[0];
        // Each race builds on the save of the one before, so the campaign stops at the first
        // failure. Rows written so far stay in campaign.csv.
        if (!r.ok || !r.saveAfter) {
            std::fprintf(stderr, "driftrails-tool balance: race %d failed: %s\n", i + 1, r.error.c_str());
            return EXIT_FAILED;
        }
        const auto& s = *r.saveAfter;
        const int car = s.LastSelectedCarId;
        std::string news;
        // Reports an item the first time its price is within the player's gems. Each item is held
        // against the full amount: with 100 gems, two upgrades at 80 each are both reported.
        // Negative prices are passed over.
        auto afford = [&](const std::string& what, int price) {
            if (price < 0 || s.hardMoney < price || firstAffordable.count(what)) return;
            firstAffordable[what] = i + 1;
            news += (news.empty() ? "" : " ") + what;
        };
        for (const auto& up : d.carUpgrades) {
            // Only the next level of the selected car is looked at, and an upgrade at its highest
            // level is skipped.
            const int lvl = LevelOf(s, car, up.type);
            if (lvl >= up.maxLvl) continue;
            static const char* names[] = {"Engine", "Wheels", "Turbo"};
            afford(std::string(names[int(up.type) % 3]) + std::to_string(lvl + 1), up.GetGemsPriceForLvl(lvl + 1));
        }
        for (const auto& c : d.cars) {
            if (std::find(s.unlockedCars.begin(), s.unlockedCars.end(), c.id) != s.unlockedCars.end()) continue;
            // A car counts as affordable only once the player has reached its minimum track, even
            // if the gems were there earlier. Cars with no positive gem price are not reported.
            if (s.currentTrack >= c.minLvl && c.gemsCost > 0) afford("Car" + std::to_string(c.id), c.gemsCost);
        }
        const std::string ewt = std::to_string(LevelOf(s, car, drift::UpgradeType::Engine)) + "/" +
                                std::to_string(LevelOf(s, car, drift::UpgradeType::Wheels)) + "/" +
                                std::to_string(LevelOf(s, car, drift::UpgradeType::Turbo));
        std::printf("%4d %5d %5d %3d %5d %6d %6d %4d %-8s %s\n", i + 1, r.track, r.stars, r.hp, r.place, s.hardMoney,
                    s.currentTrack, car, ewt.c_str(), news.c_str());
        csv << i + 1 << ',' << r.track << ',' << (r.bonus ? "BonusLvl" : "OneWay") << ',' << r.stars << ',' << r.hp
            << ',' << r.place << ',' << s.hardMoney << ',' << s.currentTrack << ',' << car << ','
            << LevelOf(s, car, drift::UpgradeType::Engine) << ',' << LevelOf(s, car, drift::UpgradeType::Wheels) << ','
            << LevelOf(s, car, drift::UpgradeType::Turbo) << ',' << news << '\n';
    }
    return EXIT_OK;
}

} // namespace

int BalanceCommand(const std::vector<std::string>& args) {
    Options o;
    // hardware_concurrency may return 0 when the number of cores is unknown.
    o.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
    bool help = false;
    if (auto complaint = ParseOptions(args, o, help)) return BalanceUsage(*complaint);
    if (help) {
        std::cout << BALANCE_USAGE;
        return EXIT_OK;
    }
    std::error_code ec;
    fs::create_directories(o.out, ec);
    if (ec) {
        std::cerr << "driftrails-tool balance: cannot create " << o.out << ": " << ec.message() << "\n";
        return EXIT_FAILED;
    }
    // mkdtemp writes the unique name over the X characters, so it needs a buffer it may change,
    // and the string holds the real path afterwards.
    std::string tmpl = (fs::temp_directory_path() / "driftrails-balance-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        std::cerr << "driftrails-tool balance: cannot make a work folder\n";
        return EXIT_FAILED;
    }
    const fs::path work = tmpl;
    struct Cleanup {
        fs::path p;
        // Runs on every return below and takes the races' folders with it. remove_all deletes
        // symbolic links without following them, so the linked assets stay. Errors are swallowed
        // because a destructor must not throw.
        ~Cleanup() {
            std::error_code e;
            fs::remove_all(p, e);
        }
    } cleanup{work};

    std::string assets;
    if (auto problem = PrepareAssets(o, work, assets)) {
        std::cerr << "driftrails-tool balance: " << *problem << "\n";
        return EXIT_FAILED;
    }
    std::string text;
    // Read from the prepared folder, the same one the children get, so rewards are worked out from
    // the document the races were played with.
    if (!ReadText(fs::path(assets) / "DB" / "dictionaries.json", text)) {
        std::cerr << "driftrails-tool balance: cannot read the design document in " << assets << "\n";
        return EXIT_FAILED;
    }
    drift::DB db;
    db.FinishLoadDictionaries(text);
    if (!db.dataHolder()) {
        std::cerr << "driftrails-tool balance: the design document cannot be read\n";
        return EXIT_FAILED;
    }
    // From here the per-track options have no effect: tracks, races, car and upgrades are not used
    // by a campaign.
    if (o.campaign > 0) return RunCampaign(o, assets, work, db);

    const int defaultCar = db.dataHolder()->commonSettings.unlockedByDefaultCarId;
    // Filled in step, track by track; PlayAll pairs them by index and Summarize works the track
    // out of that order.
    std::vector<Job> jobs;
    std::vector<drift::UserDataSaveHolder> saves;
    for (int t = o.firstTrack; t <= o.lastTrack; ++t)
        for (int i = 0; i < o.races; ++i) {
            Job job;
            job.track = t;
            job.index = i;
            job.seed = RaceSeed(o.seed, t, i);
            // One folder per race, such as t3r7, so that children running side by side never share
            // a save or an error file.
            job.dataDir = work / ("t" + std::to_string(t) + "r" + std::to_string(i));
            fs::create_directories(job.dataDir, ec);
            jobs.push_back(job);
            saves.push_back(StartingSave(o, defaultCar, t));
        }
    const auto started = std::chrono::steady_clock::now();
    const auto results = PlayAll(o, assets, jobs, saves, true);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    int failed = 0;
    for (size_t i = 0; i < results.size(); ++i)
        if (!results[i].ok) {
            // Prints the first five failures with their seeds, so a race can be repeated, and
            // counts the rest.
            if (++failed <= 5)
                std::cerr << "driftrails-tool balance: track " << jobs[i].track << " race " << jobs[i].index + 1
                          << " (seed " << jobs[i].seed << "): " << results[i].error << "\n";
        }
    const auto rows = Summarize(o, db, results);
    PrintTable(std::cout, rows);
    std::cout.flush();
    WriteCsv(fs::path(o.out) / "balance.csv", rows);
    const bool chart = DrawChart(fs::path(o.out) / "balance.png", rows);
    std::cerr << results.size() << " races in " << Fixed(wall, 1) << " s (" << Fixed(double(results.size()) / wall, 1)
              << " races/s, " << o.jobs << " jobs); " << (fs::path(o.out) / "balance.csv").string()
              << (chart ? ", " + (fs::path(o.out) / "balance.png").string() : std::string()) << "\n";
    if (failed) std::cerr << "driftrails-tool balance: " << failed << " races failed\n";
    // The table, CSV and chart are produced even when races failed, but the exit code then reports
    // failure, as it does when the chart cannot be saved.
    return failed == 0 && chart ? EXIT_OK : EXIT_FAILED;
}
