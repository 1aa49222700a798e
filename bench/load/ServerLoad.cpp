// Load test of driftrails-server on loopback: starts the server(s) on a fresh store, signs up N
// clients, runs them closed-loop for a bounded time with a mix of what the game does, and prints
// requests per second, latency percentiles per kind, errors and verified daily runs per second.
//   server_load [--store sqlite|postgresql] [--servers N] [--verifiers N] [--clients N] [--seconds S] [--rate R]
// --verifiers N: verifier processes; with one server they are its own, with several they run in a
// verifier-only process of their own beside the servers, on the same database.
// --rate R: each client sends R requests a second on a fixed schedule (latency counted from the
// scheduled time, so a stalled server shows); 0 (the default) sends the next as soon as one answers.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PostgresDatabase.h"
#include "ServerHarness.h"
#include "SqliteDatabase.h"

using namespace drift::testing;
using nlohmann::json;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

enum Kind { SaveCommit, SaveRead, BoardRead, ScoreReport, DailyRun, DailyBoard, KindCount };
const char* kNames[] = {"save commit", "save read", "board read", "score report", "daily run", "daily board"};
// Out of 100: a player reads the board and commits progress most, reports a track now and then; a
// daily race takes most of a minute, so its run is the rarest call (one in a hundred).
const int kMix[] = {30, 10, 35, 19, 1, 5};

struct Stats {
    std::vector<double> ms[KindCount];
    long errors[KindCount] = {};
    long verified = 0; // daily runs the server played again and ranked
    long waiting = 0;  // daily runs answered "waiting" (the verifiers were behind)
    std::map<int, long> errorStatuses;
};

double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

} // namespace

int main(int argc, char** argv) {
    std::string store = "sqlite";
    int servers = 1, clients = 200, verifiers = 4;
    double seconds = 60, rate = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--store") store = v;
        else if (a == "--servers") servers = std::clamp(std::atoi(v.c_str()), 1, 16);
        else if (a == "--verifiers") verifiers = std::clamp(std::atoi(v.c_str()), 0, 64);
        else if (a == "--clients") clients = std::clamp(std::atoi(v.c_str()), 1, 2000);
        else if (a == "--seconds") seconds = std::clamp(std::atof(v.c_str()), 1.0, 600.0);
        else if (a == "--rate") rate = std::clamp(std::atof(v.c_str()), 0.0, 1000.0);
        else {
            std::cerr << "usage: server_load [--store sqlite|postgresql] [--servers N] [--verifiers N] [--clients N] [--seconds S] [--rate R]\n";
            return 2;
        }
    }

    fs::path dir = fs::temp_directory_path() / ("drift-load-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string db;
    if (store == "postgresql") {
        auto& pg = PostgresCluster::Shared();
        if (!pg.available()) {
            std::cerr << "server_load: PostgreSQL cannot run here: " << pg.whyNot() << "\n";
            return 1;
        }
        db = pg.NewDatabase();
    } else {
        db = "sqlite:" + (dir / "load.sqlite3").string();
    }
    // The daily run every client submits: today's race, as the game recorded it.
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &tm);
    std::string recordCommand = std::string(DRIFTRAILS_EXE) + " --headless --autoplay --seed 4 --ads none --daily " + today +
                         " --data-dir " + (dir / "game").string() + " --record " + (dir / "rec").string() + " >/dev/null 2>&1";
    std::string replay;
    if (std::system(recordCommand.c_str()) == 0) {
        std::ifstream in(dir / "rec" / "race-001.drr", std::ios::binary);
        replay.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (replay.empty()) {
        std::cerr << "server_load: the game recorded no daily race\n";
        return 1;
    }

    // Every client comes from 127.0.0.1, so the per-address limit is off; each server gets enough
    // threads for its share of the connections.
    std::vector<std::unique_ptr<ServerProcess>> procs;
    int threads = clients / servers + 16;
    for (int s = 0; s < servers; ++s) {
        std::string own = servers == 1 ? std::to_string(verifiers) : "0";
        procs.push_back(std::make_unique<ServerProcess>(
            db, std::vector<std::string>{"--threads", std::to_string(threads), "--rate-per-address", "0",
                                         "--rate-per-player", "0", "--new-players-per-minute", "0",
                                         "--daily-runs-per-minute", "0", "--verifiers", own, "--quiet"}));
        if (!procs.back()->running()) return 1;
    }
    // With several servers the verifiers are a process of their own, as on a machine of their own.
    pid_t verifierOnly = -1;
    if (servers > 1 && verifiers > 0) {
        verifierOnly = fork();
        if (verifierOnly == 0) {
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            std::string exe = ServerBinary().string(), count = std::to_string(verifiers);
            execl(exe.c_str(), exe.c_str(), "--db", db.c_str(), "--verifier-only", "--verifiers", count.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    std::vector<Stats> stats(static_cast<size_t>(clients));
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    auto deadline = std::make_shared<Clock::time_point>();
    std::vector<std::thread> workers;
    for (int c = 0; c < clients; ++c)
        workers.emplace_back([&, c] {
            ApiClient api(procs[static_cast<size_t>(c % servers)]->url());
            if (api.SignUp().status != 201) std::fprintf(stderr, "server_load: client %d could not sign up\n", c);
            std::mt19937 rng(static_cast<unsigned>(c));
            std::optional<long long> version;
            long long track = 1;
            std::string record(3000, 'x'); // about the size of a real save record
            ready++;
            while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            auto& st = stats[static_cast<size_t>(c)];
            // Paced clients start spread over one period, so they do not all fire together.
            auto period = rate > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate))
                                   : Clock::duration::zero();
            Clock::time_point next = Clock::now() + period * static_cast<long>(rng() % 1000) / 1000;
            while (Clock::now() < *deadline) {
                if (rate > 0) {
                    std::this_thread::sleep_until(next);
                    if (Clock::now() >= *deadline) break;
                }
                int roll = static_cast<int>(rng() % 100), kind = 0;
                while (roll >= kMix[kind]) roll -= kMix[kind++];
                auto t0 = rate > 0 ? next : Clock::now();
                next += period;
                ApiReply r;
                switch (kind) {
                case SaveCommit:
                    r = api.Call("PUT", "/v1/saves/UserSaveData",
                                 json{{"base", version ? json(*version) : json(nullptr)}, {"data", record}});
                    if (r.status == 200) version = r.body["version"].get<long long>();
                    break;
                case SaveRead:
                    r = api.Call("GET", "/v1/saves/UserSaveData");
                    if (r.status == 404) r.status = 200; // not committed yet: a normal answer
                    break;
                case BoardRead: r = api.Call("GET", "/v1/leaderboards/TrackNum?limit=10"); break;
                case ScoreReport: r = api.Call("POST", "/v1/leaderboards/TrackNum/scores", json{{"score", ++track}}); break;
                case DailyRun:
                    r = api.Call("POST", std::string("/v1/daily/") + today + "/runs", replay,
                                 {{"Content-Type", "application/octet-stream"}});
                    if (r.status == 200 && r.body.value("verified", false)) st.verified++;
                    if (r.status == 202) {
                        st.waiting++;
                        r.status = 200; // taken: the verdict comes later
                    }
                    break;
                default: r = api.Call("GET", std::string("/v1/daily/") + today + "/board?limit=10"); break;
                }
                double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
                st.ms[kind].push_back(ms);
                if (r.status != 200) {
                    st.errors[kind]++;
                    st.errorStatuses[r.status]++;
                }
            }
        });
    while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    double load1 = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load1) != 1) load1 = 0;
        std::fclose(f);
    }
    auto start = Clock::now();
    *deadline = start + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    go = true;
    for (auto& w : workers) w.join();
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // What the verifiers got through in that time, answered in time or not: the jobs done by now.
    long verifiedByStore = -1;
    try {
        const char* doneSql = "SELECT COUNT(*) FROM verification_jobs WHERE state = 'done' AND outcome LIKE '%\"verified\":true%'";
        auto rows = store == "postgresql" ? drift::server::PostgresConnection(db).Query(doneSql)
                                          : drift::server::SqliteConnection(db.substr(7)).Query(doneSql);
        verifiedByStore = std::stol(rows.at(0).at(0).value_or("0"));
    } catch (const std::exception& e) {
        std::cerr << "server_load: cannot count the verified runs: " << e.what() << "\n";
    }
    procs.clear();
    if (verifierOnly > 0) {
        kill(verifierOnly, SIGTERM);
        waitpid(verifierOnly, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);

    Stats all;
    for (auto& s : stats)
        for (int k = 0; k < KindCount; ++k) {
            all.ms[k].insert(all.ms[k].end(), s.ms[k].begin(), s.ms[k].end());
            all.errors[k] += s.errors[k];
        }
    for (auto& s : stats) {
        all.verified += s.verified;
        all.waiting += s.waiting;
    }
    for (auto& s : stats)
        for (auto& [status, n] : s.errorStatuses) all.errorStatuses[status] += n;
    long total = 0, errors = 0;
    std::vector<double> every;
    for (int k = 0; k < KindCount; ++k) {
        total += static_cast<long>(all.ms[k].size());
        errors += all.errors[k];
        every.insert(every.end(), all.ms[k].begin(), all.ms[k].end());
    }
    std::string pace = rate > 0 ? std::to_string(static_cast<int>(rate)) + " requests/s each" : "closed loop";
    std::printf("driftrails-server load: %s, %d server(s), %d clients (%s), %.1f s, %u cores, load average before %.2f\n",
                store.c_str(), servers, clients, pace.c_str(), elapsed, std::thread::hardware_concurrency(), load1);
    std::printf("%-13s %9s %9s %9s %9s %7s\n", "kind", "requests", "req/s", "p50 ms", "p99 ms", "errors");
    for (int k = 0; k < KindCount; ++k)
        std::printf("%-13s %9zu %9.0f %9.2f %9.2f %7ld\n", kNames[k], all.ms[k].size(),
                    static_cast<double>(all.ms[k].size()) / elapsed, Percentile(all.ms[k], 0.5),
                    Percentile(all.ms[k], 0.99), all.errors[k]);
    std::printf("%-13s %9ld %9.0f %9.2f %9.2f %7ld\n", "all", total, static_cast<double>(total) / elapsed,
                Percentile(every, 0.5), Percentile(every, 0.99), errors);
    for (auto& [status, n] : all.errorStatuses) std::printf("  status %d: %ld\n", status, n);
    std::printf("daily runs: %ld verified by the store's count (%.1f per second, %d verifier(s)); answered: %ld verified "
                "and ranked, %ld waiting (verdict over 5 s)\n",
                verifiedByStore, static_cast<double>(verifiedByStore) / elapsed, verifiers, all.verified, all.waiting);
    return errors == 0 ? 0 : 1;
}
