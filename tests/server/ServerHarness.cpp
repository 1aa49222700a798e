/*
 * Starts and stops the outside programs that the server tests need, and speaks HTTP to the server
 * under test. A PostgreSQL cluster is set up at most once per test program and hands out a fresh
 * database for each request; its URI, or a SQLite path, goes to a ServerProcess. That forks the
 * server, learns the port from its first output line and keeps it for restarts. Failures here do
 * not throw by themselves: callers check available(), running() or a status of 0 before they go
 * on.
 */
#include "ServerHarness.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "PostgresDatabase.h"

namespace drift::testing {

namespace fs = std::filesystem;

fs::path ServerBinary() { return DRIFT_SERVER_EXE; }

namespace {

// Runs a program to its end with both output streams appended to the log. Answers its exit code,
// 127 when it could not be executed, or -1 when a signal ended it.
int RunQuiet(const std::vector<std::string>& argv, const fs::path& log) {
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        // exec wants a null-terminated array of pointers. They point into the strings of argv,
        // which must stay unchanged until the call.
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // _exit skips the exit handlers and static destructors copied from the parent; a plain
        // exit could run the shared cluster's destructor in the child.
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Asks pg_config first, then tries each versioned folder. A candidate counts only if it holds both
// initdb and pg_ctl, since pg_config can be installed without the server. An empty path means none
// was found.
fs::path FindPostgresBin() {
    std::vector<fs::path> candidates;
    if (FILE* p = popen("pg_config --bindir 2>/dev/null", "r")) {
        char line[512] = {};
        if (fgets(line, sizeof line, p)) {
            std::string s = line;
            while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
            candidates.emplace_back(s);
        }
        pclose(p);
    }
    // Debian keeps the server programs in a versioned folder, off PATH.
    std::error_code ec;
    // With the error code, a missing folder gives an empty loop and no exception.
    for (auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) candidates.push_back(e.path() / "bin");
    for (auto& c : candidates)
        if (fs::exists(c / "initdb") && fs::exists(c / "pg_ctl")) return c;
    return {};
}

} // namespace

// The cluster starts at the first call, and the static's destructor stops it at normal program
// exit.
PostgresCluster& PostgresCluster::Shared() {
    static PostgresCluster cluster;
    return cluster;
}

// Every step that fails leaves its reason in m_whyNot and returns with m_running still false,
// which the tests turn into a skip. m_dir is set as soon as the folder exists, so the destructor
// removes it even after a later failure.
PostgresCluster::PostgresCluster() {
    m_bin = FindPostgresBin();
    if (m_bin.empty()) {
        m_whyNot = "PostgreSQL's initdb and pg_ctl are not installed (Debian: postgresql)";
        return;
    }
    // mkdtemp writes the final name into this array, so it cannot be a string literal. The path
    // should stay short: the Unix socket lives in this folder, and the system limits socket paths
    // to about a hundred bytes.
    char tmpl[] = "/tmp/drift-pg-XXXXXX";
    if (!mkdtemp(tmpl)) {
        m_whyNot = "no temporary folder";
        return;
    }
    m_dir = tmpl;
    std::vector<std::string> prefix;
    // The server refuses to run as root: the cluster then belongs to the postgres user.
    if (geteuid() == 0) {
        passwd* pw = getpwnam("postgres");
        if (!pw) {
            m_whyNot = "running as root and there is no postgres user to own the cluster";
            return;
        }
        // mkdtemp gives the folder to its creator alone, so without this the postgres user could
        // not enter it.
        if (chown(m_dir.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            m_whyNot = "cannot hand the cluster folder to the postgres user";
            return;
        }
        prefix = {"runuser", "-u", "postgres", "--"};
        m_asPostgresUser = true;
    }
    auto cmd = [&](std::vector<std::string> args) {
        args.insert(args.begin(), prefix.begin(), prefix.end());
        return RunQuiet(args, "/dev/null");
    };
    fs::path data = m_dir / "data";
    // Local connections need no password under "trust"; the URIs made in NewDatabase carry none
    // and depend on this.
    if (cmd({(m_bin / "initdb").string(), "-D", data.string(), "-A", "trust", "-U", "postgres", "--no-sync"}) != 0) {
        m_whyNot = "initdb failed";
        return;
    }
    // Tests need no durability from the cluster itself; the load test asks for it (DRIFT_PG_FSYNC=on).
    std::string fsync = std::getenv("DRIFT_PG_FSYNC") ? "on" : "off";
    // The socket goes into the cluster's own folder, and the empty listen_addresses turns TCP off.
    // pg_ctl hands these options through a shell, which is why the empty value needs its quotes.
    std::string opts = "-k " + m_dir.string() + " -c listen_addresses='' -c fsync=" + fsync + " -c max_connections=400";
    // -w holds the call until the server accepts connections, at most 30 seconds, so m_running
    // means ready for use.
    if (cmd({(m_bin / "pg_ctl").string(), "-D", data.string(), "-o", opts, "-l", (m_dir / "log").string(), "-w",
             "-t", "30", "start"}) != 0) {
        m_whyNot = "pg_ctl start failed (see " + (m_dir / "log").string() + ")";
        return;
    }
    m_running = true;
}

PostgresCluster::~PostgresCluster() {
    if (m_running) {
        // An immediate stop skips the orderly shutdown, which costs nothing as the data is deleted
        // next. -w matters: the server must be gone before its folder is removed.
        std::vector<std::string> args = {(m_bin / "pg_ctl").string(), "-D", (m_dir / "data").string(), "-m", "immediate",
                                         "-w", "stop"};
        if (m_asPostgresUser) args.insert(args.begin(), {"runuser", "-u", "postgres", "--"});
        RunQuiet(args, "/dev/null");
    }
    std::error_code ec;
    if (!m_dir.empty()) fs::remove_all(m_dir, ec);
}

// The process id and a counter make the name, so process 4711 gets drift_4711_1 and then
// drift_4711_2. The counter has no lock, so calls must not overlap. CREATE DATABASE needs a
// connection to a database that already exists, hence the one to "postgres".
std::string PostgresCluster::NewDatabase() {
    std::string name = "drift_" + std::to_string(getpid()) + "_" + std::to_string(++m_next);
    std::string base = "postgresql:///postgres?host=" + m_dir.string() + "&user=postgres";
    server::PostgresConnection admin(base);
    admin.Query("CREATE DATABASE " + name); // a name made here, never from input
    return "postgresql:///" + name + "?host=" + m_dir.string() + "&user=postgres";
}

ServerProcess::ServerProcess(std::string db, std::vector<std::string> extraArgs)
    : m_db(std::move(db)), m_args(std::move(extraArgs)) {
    Start();
}

ServerProcess::~ServerProcess() { Stop(); }

// Forks the server and reads its first line through a pipe. m_port is 0 the first time, which lets
// the system pick a free port; later starts ask for the port learnt then. On failure m_pid ends up
// -1, so running() is false.
void ServerProcess::Start() {
    int out[2];
    if (pipe(out) != 0) return;
    std::string listen = "127.0.0.1:" + std::to_string(m_port);
    pid_t pid = fork();
    if (pid == 0) {
        // Only standard output goes to the pipe. The server's error output is dropped unless
        // DRIFT_SERVER_TEST_LOG is set.
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0 && !std::getenv("DRIFT_SERVER_TEST_LOG")) dup2(devnull, 2);
        std::vector<std::string> argv = {ServerBinary().string(), "--db", m_db, "--listen", listen, "--quiet"};
        argv.insert(argv.end(), m_args.begin(), m_args.end());
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // The parent must give up its write end, or read would not report the end of the stream when
    // the server exits early.
    close(out[1]);
    m_pid = pid;
    // The first line names the port; give it ten seconds at most.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        // Short waits bring the loop back to the deadline check even when the server prints
        // nothing.
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    close(out[0]);
    auto at = line.rfind(':');
    int port = at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 1);
    if (line.find("listening on") == std::string::npos || port <= 0) {
        std::cerr << "driftrails-server did not start: " << line << "\n";
        KillHard();
        return;
    }
    m_port = port;
}

// Does nothing and answers true when no process is left, so it may follow KillHard or an earlier
// Stop, as it does in the destructor.
bool ServerProcess::Stop() {
    if (m_pid <= 0) return true;
    kill(m_pid, SIGTERM);
    // Bounded: a server that does not stop in five seconds is killed.
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        // WNOHANG returns 0 while the server still runs. Once it is reaped the id must be
        // forgotten, because the system may give it to another process.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (!clean) std::cerr << "driftrails-server ended badly (status " << status << ")\n";
            return clean;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    KillHard();
    return false;
}

// SIGKILL cannot be caught, so the server runs no shutdown code. The wait then reaps it, and
// leaves no zombie behind.
void ServerProcess::KillHard() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

void ServerProcess::Restart() {
    Stop();
    Start();
}

ApiClient::ApiClient(std::string url, std::string t) : token(std::move(t)), m_url(std::move(url)) {
    m_http = std::make_unique<httplib::Client>(m_url);
    m_http->set_connection_timeout(5, 0);
    m_http->set_read_timeout(10, 0);
}

// Any method other than GET, PUT and POST is sent as OPTIONS, and the body is dropped for GET and
// OPTIONS. The headers come by value, so the token is added to this call's copy only.
ApiReply ApiClient::Call(const std::string& method, const std::string& path, const std::string& body,
                         httplib::Headers headers) {
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    httplib::Result r = method == "GET"    ? m_http->Get(path.c_str(), headers)
                        : method == "PUT"  ? m_http->Put(path.c_str(), headers, body, "application/json")
                        : method == "POST" ? m_http->Post(path.c_str(), headers, body, "application/json")
                                           : m_http->Options(path.c_str(), headers);
    ApiReply reply;
    if (!r) return reply;
    reply.status = r->status;
    reply.raw = r->body;
    // Parsing without exceptions turns an empty or non-JSON body into a discarded value; the text
    // itself stays in raw.
    reply.body = nlohmann::json::parse(r->body, nullptr, false);
    return reply;
}

ApiReply ApiClient::SignUp() {
    // Cleared first so the request carries no old account; after a refusal the client stays
    // without a token.
    token.clear();
    // The explicit std::string selects the text overload; a bare literal would fit the JSON
    // overload equally well and not compile.
    auto r = Call("POST", "/v1/players", std::string("{}"));
    if (r.status == 201) {
        token = r.body.value("token", "");
        player = r.body.value("player", "");
    }
    return r;
}

int RawRequestFrom(const std::string& sourceAddress, int port, const std::string& method, const std::string& path,
                   const std::string& token) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, sourceAddress.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    int status = 0;
    // Binding before connecting fixes the source address, and port 0 leaves the source port to the
    // system.
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0 &&
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        std::string req = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                          (token.empty() ? "" : "Authorization: Bearer " + token + "\r\n") + "Content-Length: 0\r\n\r\n";
        // MSG_NOSIGNAL makes a closed connection an error result here, where SIGPIPE would end the
        // whole test program.
        if (send(fd, req.data(), req.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(req.size())) {
            char buf[64] = {};
            ssize_t n = recv(fd, buf, sizeof buf - 1, 0);
            // In "HTTP/1.1 429 ..." the code starts after nine characters, so at least 13 bytes
            // must have come. The zeroed buffer is filled to one byte short of its size, which
            // keeps the text terminated for atoi.
            if (n > 12 && std::string(buf, 9).rfind("HTTP/1.", 0) == 0) status = std::atoi(buf + 9);
        }
    }
    close(fd);
    return status;
}

} // namespace drift::testing
