/*
 * Turns the command line into ServerOptions, starting from that struct's defaults and overwriting
 * them from left to right. The first bad option ends the parse with a message, the usage text and
 * exit code 2, while a request for help ends it with code 0. A repeated option keeps its last
 * value, except for origins, which add up.
 */
#include "ServerOptions.h"

#include <charconv>

namespace drift::server {

// The defaults quoted here are written by hand and have to follow the initializers in
// ServerOptions.
const char* ServerUsage() {
    return "usage: driftrails-server [options]\n"
           "  --db sqlite:PATH | postgresql://...   where everything is kept (default sqlite:driftrails-server.sqlite3)\n"
           "  --listen HOST:PORT         address to serve on (default 127.0.0.1:8787; port 0 picks a free one)\n"
           "  --threads N                request threads, one per open connection (default 64)\n"
           "  --cors-origin ORIGIN       a web page origin allowed to call (repeatable), e.g. http://127.0.0.1:8080\n"
           "  --rate-per-address N       requests per second per client address (default 60, 0 = no limit)\n"
           "  --rate-per-player N        requests per second per player (default 20, 0 = no limit)\n"
           "  --new-players-per-minute N accounts one address may create per minute (default 20, 0 = no limit)\n"
           "  --daily-runs-per-minute N  daily runs one player may submit per minute (default 6, 0 = no limit)\n"
           "  --behind-proxy             take the client address from X-Forwarded-For when the peer is loopback\n"
           "  --verifiers N              daily-run verifier processes to run (default 1; each plays replays\n"
           "                             in the game's own simulation, one core each; 0 = leave it to others)\n"
           "  --verifier-only            serve nothing: only run the verifiers, on the store servers use\n"
           "  --assets DIR               the game's content the verifiers play on (default: beside the\n"
           "                             program, else the source tree it was built from)\n"
           "  --quiet                    no line per request\n"
           "  --help                     this text\n";
}

namespace {
// Takes a whole non-negative int with nothing around it: "12x", "+5", "-1" and values too large
// for int are refused and leave out untouched. The result is a double because the rate limits are.
bool ParseNumber(const std::string& text, double& out) {
    auto* end = text.data() + text.size();
    int whole = 0;
    auto [p, ec] = std::from_chars(text.data(), end, whole);
    if (ec != std::errc() || p != end || whole < 0) return false;
    out = whole;
    return true;
}
} // namespace

std::optional<ServerOptions> ParseServerOptions(int argc, char** argv, std::string& message, int& exitCode) {
    ServerOptions o;
    auto fail = [&](const std::string& why) -> std::optional<ServerOptions> {
        message = "driftrails-server: " + why + "\n" + ServerUsage();
        exitCode = 2;
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Stepping i here makes the loop skip the value. The next argument is taken whatever it
        // looks like, so "--db --quiet" reads "--quiet" as the database and fails the prefix
        // check.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        double n = 0;
        if (a == "--help" || a == "-h") {
            message = ServerUsage();
            exitCode = 0;
            return std::nullopt;
        } else if (a == "--db") {
            if (!value(v) || !(v.rfind("sqlite:", 0) == 0 || v.rfind("postgresql://", 0) == 0 ||
                               v.rfind("postgres://", 0) == 0) || v == "sqlite:")
                return fail("--db needs sqlite:PATH or postgresql://...");
            o.db = v;
        } else if (a == "--listen") {
            // The last colon separates the port, so "[::1]:8787" gives host "[::1]" and port 8787.
            // A missing value becomes npos, which the next test catches before substr is reached.
            auto colon = value(v) ? v.rfind(':') : std::string::npos;
            if (colon == std::string::npos || colon == 0 || !ParseNumber(v.substr(colon + 1), n) || n > 65535)
                return fail("--listen needs HOST:PORT");
            o.host = v.substr(0, colon);
            o.port = static_cast<int>(n);
        } else if (a == "--threads") {
            if (!value(v) || !ParseNumber(v, n) || n < 1 || n > 4096) return fail("--threads needs 1..4096");
            o.threads = static_cast<int>(n);
        } else if (a == "--cors-origin") {
            // One origin per option: a comma or space is refused, so several origins are given by
            // repeating the option.
            if (!value(v) || v.find_first_of(" \r\n,") != std::string::npos ||
                !(v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0))
                return fail("--cors-origin needs an origin such as https://example.org");
            o.corsOrigins.push_back(v);
        } else if (a == "--rate-per-address" || a == "--rate-per-player" || a == "--new-players-per-minute" ||
                   a == "--daily-runs-per-minute") {
            // The four limits share this check, and the chain below picks the field to set, with
            // daily runs as the remaining case. A further limit needs its own arm there, or its
            // value would land in dailyRunsPerMinute. Zero passes and switches the limit off.
            if (!value(v) || !ParseNumber(v, n)) return fail(a + " needs a whole number");
            (a == "--rate-per-address"         ? o.ratePerAddress
             : a == "--rate-per-player"        ? o.ratePerPlayer
             : a == "--new-players-per-minute" ? o.newPlayersPerMinute
                                               : o.dailyRunsPerMinute) = n;
        } else if (a == "--behind-proxy") {
            o.behindProxy = true;
        } else if (a == "--verifiers") {
            if (!value(v) || !ParseNumber(v, n) || n > 256) return fail("--verifiers needs 0..256");
            o.verifiers = static_cast<int>(n);
        } else if (a == "--verifier-only") {
            o.verifierOnly = true;
        } else if (a == "--verifier-worker") {
            // Absent from the usage text because it marks a worker process started by the server,
            // not a mode to choose by hand.
            o.verifierWorker = true;
        } else if (a == "--assets") {
            if (!value(v) || v.empty()) return fail("--assets needs a folder");
            o.assets = v;
        } else if (a == "--quiet") {
            o.logRequests = false;
        } else {
            return fail("unknown option " + a);
        }
    }
    return o;
}

} // namespace drift::server
