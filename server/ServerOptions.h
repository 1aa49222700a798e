#pragma once
#include <optional>
#include <string>
#include <vector>

namespace drift::server {

struct ServerOptions {
    std::string db = "sqlite:driftrails-server.sqlite3";
    std::string host = "127.0.0.1";
    int port = 8787; // 0: any free port (printed once listening)
    int threads = 64;
    std::vector<std::string> corsOrigins;
    double ratePerAddress = 60;  // requests per second, bursts of twice that
    double ratePerPlayer = 20;
    double newPlayersPerMinute = 20; // per address
    double dailyRunsPerMinute = 6;   // per player: a daily race takes longer than ten seconds to play
    bool behindProxy = false;
    bool logRequests = true;
    int verifiers = 1;          // verifier worker processes started and watched by this one
    bool verifierOnly = false;  // no HTTP: only the verifiers, on the store the servers use
    bool verifierWorker = false; // this process is one verifier worker (started by the above)
    std::string assets;         // the game's content; empty: beside the program, else the source tree
};

// Parses the command line. Answers the usage text in `message` with `exitCode` 0 for --help, or an
// error and 2 for a bad option; no value means go on.
std::optional<ServerOptions> ParseServerOptions(int argc, char** argv, std::string& message, int& exitCode);
const char* ServerUsage();

} // namespace drift::server
