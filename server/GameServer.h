#pragma once
#include <atomic>
#include <memory>

#include "RateLimiter.h"
#include "ServerOptions.h"
#include "Store.h"

namespace httplib {
class Server;
class Request;
class Response;
} // namespace httplib

namespace drift::server {

// The HTTP face of the store: the routes, who may call them and how often.
class GameServer {
public:
    // The largest PUT /v1/saves body: a save record at its largest, every character escaped once.
    static std::size_t MaxSaveBodyBytes();

    // How long a daily submission waits for its verdict before it answers 202 (still waiting).
    static constexpr int VERDICT_WAIT_MS = 5000; // under the game's 8 s request time-out

    GameServer(const ServerOptions& options, Store& store);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // The port bound, or -1 when the address cannot be had.
    int Bind();
    // Serves until Stop().
    bool Run();
    // From another thread, also before Run() has started listening (it then returns at once).
    void Stop();

private:
    void Routes();
    std::string ClientAddress(const httplib::Request& req) const;
    // The caller's player, or an answered 401/429 and nothing.
    std::optional<Player> Authorize(const httplib::Request& req, httplib::Response& res);
    void DailyRoutes();

    ServerOptions m_options;
    Store& m_store;
    std::unique_ptr<httplib::Server> m_http;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_runEnded{false};
    RateLimiter m_byAddress;
    RateLimiter m_byPlayer;
    RateLimiter m_newPlayers;
    RateLimiter m_dailyRuns; // per player: each run costs a verifier a race's simulation
};

} // namespace drift::server
