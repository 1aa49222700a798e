// driftrails-server: the game's online services (accounts, cloud saves, leaderboards, the verified
// daily board) and the verifiers that re-simulate daily runs.
#include "GameServer.h"
#include "PostgresDatabase.h"
#include "ServerOptions.h"
#include "SimulationVerifier.h"
#include "SqliteDatabase.h"
#include "Store.h"
#include "VerifierPool.h"
#include "VerifierWorker.h"
#include "engine/core/Log.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using namespace drift::server;
namespace fs = std::filesystem;

namespace {

std::string ProgramPath(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(argv0) : self.string();
}

// The content the verifiers play on: as told, beside the program, or the source tree's.
fs::path FindAssets(const ServerOptions& o, const std::string& program) {
    if (!o.assets.empty()) return o.assets;
    std::error_code ec;
    fs::path beside = fs::path(program).parent_path() / "assets";
    if (fs::is_directory(beside / "Scenes", ec)) return beside;
    return DRIFT_SOURCE_ASSETS;
}

// A verifier worker's folder for the game's log.
fs::path ScratchDir(pid_t pid) {
    return fs::temp_directory_path() / ("driftrails-verifier-" + std::to_string(pid));
}

// One verifier worker: this process's engine plays the replays, one job at a time, until told to stop.
int RunVerifierWorker(const ConnectionPool::Factory& factory, const fs::path& assets, sigset_t stopSignals) {
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        stop = true;
    });
    int code = 0;
    try {
        engine::Log::SetConsoleEnabled(false); // the game's own log goes to the scratch folder
        ConnectionPool pool(factory, 1);
        Store store(pool);
        std::string name = VerifierName(getpid());
        SimulationVerifier verifier(assets, ScratchDir(getpid()));
        VerifierWorker worker(store, verifier, name);
        worker.Run(stop);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "driftrails-server: a verifier failed: %s\n", e.what());
        code = 1;
    }
    if (!stop) pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return code;
}

} // namespace

int main(int argc, char** argv) {
    std::string message;
    int exitCode = 0;
    auto options = ParseServerOptions(argc, argv, message, exitCode);
    if (!options) {
        (exitCode == 0 ? std::cout : std::cerr) << message;
        return exitCode;
    }

    // SIGINT and SIGTERM stop the server from a thread of its own (stopping is not signal-safe);
    // blocked here, before any thread exists, so every thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ConnectionPool::Factory factory;
    std::string db = options->db;
    const bool sqlite = db.rfind("sqlite:", 0) == 0;
    if (sqlite) {
        std::string path = db.substr(7);
        factory = [path] { return std::make_unique<SqliteConnection>(path); };
    } else {
        factory = [db] { return std::make_unique<PostgresConnection>(db); };
    }

    const std::string program = ProgramPath(argv[0]);
    const fs::path assets = FindAssets(*options, program);
    const bool verifying = options->verifierWorker || options->verifiers > 0;
    std::error_code ec;
    if (verifying && !fs::is_regular_file(assets / "DB" / "dictionaries.json", ec)) {
        std::cerr << "driftrails-server: no game content at " << assets << " for the verifiers (--assets)\n";
        return 1;
    }
    if (options->verifierWorker) return RunVerifierWorker(factory, assets, stopSignals);

    ConnectionPool pool(factory, options->threads);
    Store store(pool);
    try {
        store.Migrate();
        if (sqlite && !options->verifierOnly) store.BatchWrites(factory());
    } catch (const std::exception& e) {
        std::cerr << "driftrails-server: the store cannot be opened: " << e.what() << "\n";
        return 1;
    }
    // A worker that died leaves its job to the next one at once, not after the claim goes stale.
    VerifierPool verifiers({program, "--verifier-worker", "--db", db, "--assets", assets.string()},
                           options->verifiers, [&store](pid_t pid) {
                               std::error_code ignored;
                               fs::remove_all(ScratchDir(pid),
                                              ignored); // left behind by a worker that was killed
                               store.ReleaseJobsOf(VerifierName(pid));
                           });

    if (options->verifierOnly) {
        verifiers.Start();
        std::cout << "driftrails-server: " << options->verifiers << " verifier(s) running" << std::endl;
        int signal = 0;
        sigwait(&stopSignals, &signal);
        verifiers.Stop();
        std::cerr << "driftrails-server stopped\n";
        return 0;
    }

    GameServer server(*options, store);
    int port = server.Bind();
    if (port < 0) {
        std::cerr << "driftrails-server: cannot listen on " << options->host << ":" << options->port << "\n";
        return 1;
    }
    verifiers.Start();
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    });
    std::string shownHost =
        options->host.find(':') != std::string::npos ? "[" + options->host + "]" : options->host;
    std::cout << "driftrails-server listening on http://" << shownHost << ":" << port << std::endl;
    bool ok = server.Run();
    // Stopped by a signal or by a failure of the listener: either way wake the stopper and go.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    verifiers.Stop();
    std::cerr << "driftrails-server stopped\n";
    return ok ? 0 : 1;
}
