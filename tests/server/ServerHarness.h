#pragma once
// Runs the real driftrails-server as a child process on 127.0.0.1, over a SQLite file or a private
// PostgreSQL cluster, for the server's tests and the game's end-to-end tests.
#include <httplib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace drift::testing {

std::filesystem::path ServerBinary();

// A PostgreSQL cluster of its own in a temporary folder, reachable only on a Unix socket there.
// Started once per test program; `available()` is false (with `whyNot()`) where it cannot run.
class PostgresCluster {
public:
    static PostgresCluster& Shared();
    bool available() const { return m_running; }
    const std::string& whyNot() const { return m_whyNot; }
    // A new empty database on the cluster, as a connection URI.
    std::string NewDatabase();
    ~PostgresCluster();

private:
    PostgresCluster();
    std::filesystem::path m_dir;
    std::filesystem::path m_bin;
    bool m_running = false;
    bool m_asPostgresUser = false;
    std::string m_whyNot;
    int m_next = 0;
};

class ServerProcess {
public:
    // `db`: "sqlite:PATH" or a postgresql URI. Waits (bounded) until it listens.
    explicit ServerProcess(std::string db, std::vector<std::string> extraArgs = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool running() const { return m_pid > 0 && m_port > 0; }
    int port() const { return m_port; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    // SIGTERM, then wait. False when the server ended badly (a failure exit code, a sanitizer's
    // report, a crash, or no stop within five seconds).
    bool Stop();
    void KillHard(); // SIGKILL, then wait
    // Starts again on the same store and, where it can, the same port.
    void Restart();

private:
    void Start();
    std::string m_db;
    std::vector<std::string> m_args;
    int m_pid = -1;
    int m_port = 0;
};

// A client of the API: a player's token and the calls the tests make.
struct ApiReply {
    int status = 0; // 0: no reply
    nlohmann::json body;
    std::string raw;
};

class ApiClient {
public:
    explicit ApiClient(std::string url, std::string token = {});
    ApiReply Call(const std::string& method, const std::string& path, const std::string& body = {},
                  httplib::Headers headers = {});
    ApiReply Call(const std::string& method, const std::string& path, const nlohmann::json& body) {
        return Call(method, path, body.dump());
    }
    // A new account on the server; this client then speaks for it.
    ApiReply SignUp();
    std::string token;
    std::string player;

private:
    std::string m_url;
    std::unique_ptr<httplib::Client> m_http;
};

// One request over a socket bound to `sourceAddress` (127.0.0.x), for clients that must come from
// another address than the tests' own. Answers the status, 0 when nothing came back.
int RawRequestFrom(const std::string& sourceAddress, int port, const std::string& method, const std::string& path,
                   const std::string& token);

} // namespace drift::testing
