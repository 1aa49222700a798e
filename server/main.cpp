// driftrails-server: the game's online services (accounts, cloud saves, leaderboards).
#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <thread>

#include "GameServer.h"
#include "PostgresDatabase.h"
#include "ServerOptions.h"
#include "SqliteDatabase.h"
#include "Store.h"

using namespace drift::server;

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
    if (db.rfind("sqlite:", 0) == 0) {
        std::string path = db.substr(7);
        factory = [path] { return std::make_unique<SqliteConnection>(path); };
    } else {
        factory = [db] { return std::make_unique<PostgresConnection>(db); };
    }
    ConnectionPool pool(factory, options->threads);
    Store store(pool);
    try {
        store.Migrate();
        if (db.rfind("sqlite:", 0) == 0) store.BatchWrites(factory());
    } catch (const std::exception& e) {
        std::cerr << "driftrails-server: the store cannot be opened: " << e.what() << "\n";
        return 1;
    }

    GameServer server(*options, store, nullptr);
    int port = server.Bind();
    if (port < 0) {
        std::cerr << "driftrails-server: cannot listen on " << options->host << ":" << options->port << "\n";
        return 1;
    }
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    });
    std::string shownHost = options->host.find(':') != std::string::npos ? "[" + options->host + "]" : options->host;
    std::cout << "driftrails-server listening on http://" << shownHost << ":" << port << std::endl;
    bool ok = server.Run();
    // Stopped by a signal or by a failure of the listener: either way wake the stopper and go.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    std::cerr << "driftrails-server stopped\n";
    return ok ? 0 : 1;
}
