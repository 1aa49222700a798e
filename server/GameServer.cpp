/*
 * Serves player accounts, saved games, leaderboards and verified daily runs over HTTP, with the
 * Store behind them. The constructor sets the limits and registers the handlers; Bind must come
 * before Run, and Stop is called from another thread while Run blocks. A request first meets the
 * pre-routing handler (cross-origin headers, address limit) and then its Guarded route. There
 * helpers such as Authorize and Limit write their own refusal and return an empty value, on which
 * the route must return at once. Handlers run side by side on pool threads, so request state stays
 * in locals.
 */
#include "GameServer.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <nlohmann/json.hpp>

#include "engine/core/Hex.h"
#include "Secrets.h"
#include "engine/core/DataLimits.h"
#include "game/race/DailyChallenge.h"
#include "game/replay/Replay.h"

namespace drift::server {

using nlohmann::json;

namespace {

constexpr std::size_t kMaxNameChars = 24;
constexpr std::int64_t kMaxScore = 1'000'000'000;
const char* kBoards[] = {"TrackNum"};

void Reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void Fail(httplib::Response& res, int status, const std::string& why) { Reply(res, status, {{"error", why}}); }

// The limit is in bytes, which here equals characters because the accepted ones are single bytes.
// An empty name fails.
bool IsPlainName(const std::string& s) {
    return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
}

// A display name: 1..24 characters of valid UTF-8 (the JSON reader already refused invalid bytes),
// no control characters, not only spaces.
bool IsDisplayName(const std::string& s, std::string& why) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
        // skipped. "é" is C3 A9, so only C3 counts and the result is 1. A name of 24 characters
        // can therefore take up to 96 bytes.
        if ((c & 0xC0) != 0x80) ++chars;
        if (c < 0x20 || c == 0x7f) {
            why = "the name holds a control character";
            return false;
        }
        // C1 controls (U+0080..U+009F) are two bytes: C2 80..C2 9F.
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) {
            why = "the name holds a control character";
            return false;
        }
    }
    if (chars == 0 || s.find_first_not_of(' ') == std::string::npos) {
        why = "the name is empty";
        return false;
    }
    if (chars > kMaxNameChars) {
        why = "the name is longer than " + std::to_string(kMaxNameChars) + " characters";
        return false;
    }
    return true;
}

json EntryJson(const BoardEntry& e) {
    // Both branches are wrapped in json because the conditional operator needs one common type; a
    // player without a name is sent as null.
    return {{"rank", e.rank}, {"player", e.player}, {"name", e.name ? json(*e.name) : json(nullptr)}, {"score", e.score}};
}

std::optional<int> Limit(const httplib::Request& req, httplib::Response& res) {
    if (!req.has_param("limit")) return 10;
    std::string text = req.get_param_value("limit");
    // The length and digit tests come first, so std::stoi can neither throw nor overflow: at most
    // three digits reach it. "100" passes, "0" and "101" fail the range, and "-5" already fails
    // the digit test.
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }) ||
        std::stoi(text) < 1 || std::stoi(text) > 100) {
        Fail(res, 400, "limit is 1..100");
        return std::nullopt;
    }
    return std::stoi(text);
}

json MetaJson(const SaveMeta& m) { return {{"version", m.version}, {"modified", m.modified}}; }

// Runs a route, turning store failures into 503 and anything unexpected into 500, never a dropped
// connection or a half answer.
template <class F>
auto Guarded(F body) {
    // The order of the handlers matters: json::exception and DatabaseError both derive from
    // std::exception, so the general case has to stay last or it would turn them into 500. The
    // details of the last two go to stderr only; the client gets a fixed text.
    return [body](const httplib::Request& req, httplib::Response& res) {
        try {
            body(req, res);
        } catch (const json::exception&) {
            Fail(res, 400, "the body is not the JSON this route takes");
        } catch (const DatabaseError& e) {
            std::fprintf(stderr, "store error: %s\n", e.what());
            Fail(res, 503, "storage is unavailable, try again");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "internal error: %s\n", e.what());
            Fail(res, 500, "internal error");
        }
    };
}

} // namespace

// A save travels as a JSON string, where a quote or a backslash takes two bytes, hence twice the
// record size. The 4096 bytes leave room for the other fields around it.
std::size_t GameServer::MaxSaveBodyBytes() { return engine::limits::MAX_SAVE_RECORD_BYTES * 2 + 4096; }

// The per-minute options are divided by 60 into per-second rates. The second figure of the last
// two limiters has a floor of 1.0: with 2 new players a minute, 2 / 4 = 0.5 is raised to 1.0.
GameServer::GameServer(const ServerOptions& options, Store& store)
    : m_options(options),
      m_store(store),
      m_http(std::make_unique<httplib::Server>()),
      m_byAddress(options.ratePerAddress, options.ratePerAddress * 2),
      m_byPlayer(options.ratePerPlayer, options.ratePerPlayer * 2),
      m_newPlayers(options.newPlayersPerMinute / 60.0, std::max(1.0, options.newPlayersPerMinute / 4)),
      m_dailyRuns(options.dailyRunsPerMinute / 60.0, std::max(1.0, options.dailyRunsPerMinute / 2)) {
    int threads = options.threads;
    // The count is captured by value because the library calls this later, when listening starts;
    // it also takes ownership of the pool returned here.
    m_http->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    m_http->set_payload_max_length(MaxSaveBodyBytes());
    // An open connection occupies a pool thread, even between requests, so these timeouts bound
    // how long a silent client can keep one from the others.
    m_http->set_read_timeout(5, 0);
    m_http->set_write_timeout(5, 0);
    m_http->set_keep_alive_timeout(5);
    m_http->set_keep_alive_max_count(1000);
    Routes();
}

// Defined here, where httplib::Server is a complete type, as deleting it through the smart pointer
// requires.
GameServer::~GameServer() = default;

namespace {
// The HTTP library listens with a backlog of 5 (fixed in its compiled part), so a burst of new
// connections from many clients at once gets refused and retried a second later. Listening again
// on the bound socket raises the backlog; it is found among our descriptors by its port.
void WidenListenBacklog(int port) {
    for (int fd = 0; fd < 1024; ++fd) {
        int listening = 0;
        socklen_t size = sizeof listening;
        // getsockopt fails for closed descriptors and for files that are not sockets, so only
        // listening sockets go on to the port comparison.
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) continue;
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) continue;
        // Ports are kept in network byte order and need ntohs before comparing. Other address
        // families give -1, which cannot match because Bind passes positive ports only.
        int bound = addr.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port)
                    : addr.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port)
                                                 : -1;
        if (bound == port) ::listen(fd, 1024);
    }
}
} // namespace

// Returns the port really in use, which the caller needs when the option is 0 and the system picks
// one, or a negative number when binding fails. The backlog can be widened only after the bind,
// since the socket does not exist before it.
int GameServer::Bind() {
    int port = m_options.port == 0 ? m_http->bind_to_any_port(m_options.host)
                                   : (m_http->bind_to_port(m_options.host, m_options.port) ? m_options.port : -1);
    if (port > 0) WidenListenBacklog(port);
    return port;
}

// Blocks until the listener ends. If Stop was called first it returns true without listening.
bool GameServer::Run() {
    bool ok = m_stopRequested || m_http->listen_after_bind();
    // Set on every normal way out, including a listener that failed to start; otherwise a Stop
    // still waiting for is_running() would loop for ever.
    m_runEnded = true;
    return ok;
}

// Needs a Run that has ended, is going on or is still to come on another thread: the loop leaves
// only when it sees the listener running or m_runEnded set. The request is recorded before the
// loop so that a Run starting later sees it.
void GameServer::Stop() {
    m_stopRequested = true;
    // The listener ignores a stop that comes before it runs (a signal right after start-up): Run()
    // then sees the request, or the stop waits for the listener to be running.
    while (!m_runEnded) {
        if (m_http->is_running()) {
            m_http->stop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string GameServer::ClientAddress(const httplib::Request& req) const {
    // Behind a reverse proxy on this machine, the proxy's last hop names the real client.
    if (m_options.behindProxy && (req.remote_addr == "127.0.0.1" || req.remote_addr == "::1") &&
        req.has_header("X-Forwarded-For")) {
        // A proxy appends the address it saw to the end of the list, while the earlier entries
        // arrive with the request and may hold anything. From "a, b" this takes "b" with its
        // leading space removed. An empty or overlong result falls back to the socket's address.
        std::string chain = req.get_header_value("X-Forwarded-For");
        auto comma = chain.rfind(',');
        std::string last = comma == std::string::npos ? chain : chain.substr(comma + 1);
        last.erase(0, last.find_first_not_of(' '));
        if (!last.empty() && last.size() <= 64) return last;
    }
    return req.remote_addr;
}

// Turns the bearer token into a player and charges that player's rate limit. On an empty result
// the 401 or 429 is already written.
std::optional<Player> GameServer::Authorize(const httplib::Request& req, httplib::Response& res) {
    std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    std::string token = header.rfind(prefix, 0) == 0 ? header.substr(prefix.size()) : "";
    // The shape is tested before the store is asked, so a missing or malformed token costs no
    // lookup. Uppercase hex digits are refused too. The store is searched by the token's hash,
    // never by the token itself.
    bool wellFormed = token.size() == 64 && std::all_of(token.begin(), token.end(), [](unsigned char c) {
                          return std::isdigit(c) || (c >= 'a' && c <= 'f');
                      });
    auto player = wellFormed ? m_store.PlayerForToken(Sha256Hex(token)) : std::nullopt;
    if (!player) {
        Fail(res, 401, "unknown or missing token");
        return std::nullopt;
    }
    if (!m_byPlayer.Allow(player->id)) {
        res.set_header("Retry-After", std::to_string(m_byPlayer.RetryAfterSeconds()));
        Fail(res, 429, "too many requests for this player");
        return std::nullopt;
    }
    return player;
}

void GameServer::Routes() {
    auto& http = *m_http;

    // Runs before any route is chosen, so the address limit also covers unknown paths and the
    // health check. Handled ends the request here; Unhandled lets routing go on.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        std::string origin = req.get_header_value("Origin");
        bool allowed = !origin.empty() && std::find(m_options.corsOrigins.begin(), m_options.corsOrigins.end(),
                                                    origin) != m_options.corsOrigins.end();
        if (allowed) {
            // Set before the limiter below, so that a page on a permitted origin can read a 429 as
            // well. Vary keeps a cache from giving one origin's answer to another.
            res.set_header("Access-Control-Allow-Origin", origin);
            res.set_header("Vary", "Origin");
        }
        // Preflight requests end here and do not use up the address's allowance.
        if (req.method == "OPTIONS") {
            if (allowed) {
                res.set_header("Access-Control-Allow-Methods", "GET, PUT, POST");
                res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
                res.set_header("Access-Control-Max-Age", "600");
            }
            res.status = allowed ? 204 : 403;
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!m_byAddress.Allow(ClientAddress(req))) {
            res.set_header("Retry-After", std::to_string(m_byAddress.RetryAfterSeconds()));
            Fail(res, 429, "too many requests from this address");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // The library's own refusals (no route, a body over the limit) answer in JSON like the routes.
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        // The library calls this for error statuses set by the routes as well. Those already carry
        // a body and must be left alone, or the "current" version in a 409 would be replaced by
        // the general text.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        Fail(res, res.status, res.status == 404   ? "no such route"
                              : res.status == 413 ? "the body is too large"
                                                  : "the request was refused");
        return httplib::Server::HandlerResponse::Handled;
    }));

    if (m_options.logRequests) {
        // Method, path and status only: tokens travel in a header and saves in bodies, neither logged.
        http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::fprintf(stderr, "%s %s %s %d\n", Store::NowText().c_str(), req.method.c_str(), req.path.c_str(),
                         res.status);
        });
    }

    http.Get("/healthz", Guarded([this](const httplib::Request&, httplib::Response& res) {
                 // Asked before the reply, so a DatabaseError from the store makes this route
                 // answer 503 through Guarded.
                 m_store.Ping();
                 Reply(res, 200, {{"status", "ok"}});
             }));

    http.Post("/v1/players", Guarded([this](const httplib::Request& req, httplib::Response& res) {
                  // There is no token yet at this point, so the limit is kept by address and not
                  // by player.
                  if (!m_newPlayers.Allow(ClientAddress(req))) {
                      Fail(res, 429, "too many new players from this address");
                      return;
                  }
                  std::optional<std::string> name;
                  // An empty body, a missing name and a null name all create a player without a
                  // name. A name of another type throws in get and becomes a 400.
                  if (!req.body.empty()) {
                      auto body = json::parse(req.body);
                      if (body.contains("name") && !body["name"].is_null()) name = body["name"].get<std::string>();
                  }
                  std::string why;
                  // Checked before CreatePlayer, so a refused name leaves no player behind.
                  if (name && !IsDisplayName(*name, why)) return Fail(res, 400, why);
                  // The store receives only the hash, so this reply is the client's one chance to
                  // learn the token. It has to come out as the 64 lowercase hex digits Authorize
                  // accepts.
                  std::string token = RandomHex(32);
                  std::string id = m_store.CreatePlayer(Sha256Hex(token));
                  if (name) m_store.SetName(id, *name);
                  Reply(res, 201, {{"player", id}, {"token", token}});
              }));

    http.Get("/v1/players/me", Guarded([this](const httplib::Request& req, httplib::Response& res) {
                 auto player = Authorize(req, res);
                 if (!player) return;
                 Reply(res, 200, {{"player", player->id}, {"name", player->name ? json(*player->name) : json(nullptr)}});
             }));

    http.Put("/v1/players/me", Guarded([this](const httplib::Request& req, httplib::Response& res) {
                 auto player = Authorize(req, res);
                 if (!player) return;
                 // A missing key, a null or a body that is not an object throws here, and Guarded
                 // answers 400. Unlike on creation, null is not taken as "no name".
                 auto name = json::parse(req.body).at("name").get<std::string>();
                 std::string why;
                 if (!IsDisplayName(name, why)) return Fail(res, 400, why);
                 m_store.SetName(player->id, name);
                 Reply(res, 200, {{"player", player->id}, {"name", name}});
             }));

    http.Get(R"(/v1/saves/([^/]+))", Guarded([this](const httplib::Request& req, httplib::Response& res) {
                 auto player = Authorize(req, res);
                 if (!player) return;
                 std::string name = req.matches[1];
                 // The route pattern takes anything up to the next slash, so the name is narrowed
                 // here before it reaches the store.
                 if (!IsPlainName(name)) return Fail(res, 400, "a save name is 1-64 letters, digits, '_' or '-'");
                 auto save = m_store.GetSave(player->id, name);
                 if (!save) return Fail(res, 404, "no saved game by that name");
                 auto body = MetaJson(save->meta);
                 body["data"] = save->data;
                 Reply(res, 200, body);
             }));

    http.Put(R"(/v1/saves/([^/]+))", Guarded([this](const httplib::Request& req, httplib::Response& res) {
                 auto player = Authorize(req, res);
                 if (!player) return;
                 std::string name = req.matches[1];
                 if (!IsPlainName(name)) return Fail(res, 400, "a save name is 1-64 letters, digits, '_' or '-'");
                 auto body = json::parse(req.body);
                 // contains() is tested before operator[], because indexing a missing key would
                 // insert a null, and a missing "base" would then pass for an explicit null.
                 if (!body.is_object() || !body.contains("base") || !body.contains("data") || !body["data"].is_string() ||
                     !(body["base"].is_null() || body["base"].is_number_integer()))
                     return Fail(res, 400, "a commit is {\"base\": version or null, \"data\": text}");
                 auto data = body["data"].get<std::string>();
                 // Measured on the decoded text, so escapes do not count against the player: a
                 // quote is two bytes in the request and one here.
                 if (data.size() > engine::limits::MAX_SAVE_RECORD_BYTES)
                     return Fail(res, 413, "the saved game is larger than " +
                                               std::to_string(engine::limits::MAX_SAVE_RECORD_BYTES) + " bytes");
                 std::optional<std::int64_t> base;
                 // A null leaves base empty, which keeps "no version" apart from every number, 0
                 // included.
                 if (!body["base"].is_null()) base = body["base"].get<std::int64_t>();
                 auto result = m_store.PutSave(player->id, name, base, data);
                 if (result.committed) return Reply(res, 200, MetaJson(*result.meta));
                 // A refused commit reports the version now stored, so the client can compare and
                 // commit again on top of it; it is null when the store returns none.
                 json current = result.meta ? MetaJson(*result.meta) : json(nullptr);
                 Reply(res, 409, {{"error", "the saved game has changed since that version"}, {"current", current}});
             }));

    // Accepts only the names in kBoards. The handlers capture this lambda by value because they
    // run long after Routes() has returned; a reference would dangle.
    auto board = [](const httplib::Request& req) -> std::optional<std::string> {
        std::string name = req.matches[1];
        for (const char* b : kBoards)
            if (name == b) return name;
        return std::nullopt;
    };

    http.Post(R"(/v1/leaderboards/([^/]+)/scores)",
              Guarded([this, board](const httplib::Request& req, httplib::Response& res) {
                  auto player = Authorize(req, res);
                  if (!player) return;
                  auto id = board(req);
                  if (!id) return Fail(res, 404, "no such leaderboard");
                  auto body = json::parse(req.body);
                  // A number written as 12.0 is parsed as floating point and refused, even though
                  // its value is whole.
                  if (!body.is_object() || !body.contains("score") || !body["score"].is_number_integer())
                      return Fail(res, 400, "a report is {\"score\": whole number}");
                  auto score = body["score"].get<std::int64_t>();
                  // Both ends are accepted. A whole number too large for the signed type turns
                  // negative in the conversion above, so the first test catches it.
                  if (score < 0 || score > kMaxScore) return Fail(res, 400, "the score is out of range");
                  auto entry = m_store.ReportScore(*id, player->id, score);
                  Reply(res, 200, EntryJson(entry));
              }));

    http.Get(R"(/v1/leaderboards/([^/]+))", Guarded([this, board](const httplib::Request& req, httplib::Response& res) {
                 auto player = Authorize(req, res);
                 if (!player) return;
                 auto id = board(req);
                 if (!id) return Fail(res, 404, "no such leaderboard");
                 auto limit = Limit(req, res);
                 if (!limit) return;
                 auto b = m_store.ReadBoard(*id, *limit, player->id);
                 json entries = json::array();
                 for (const auto& e : b.top) entries.push_back(EntryJson(e));
                 // The caller's own entry is sent apart from the top list, and as null when the
                 // store has none.
                 Reply(res, 200, {{"board", *id}, {"entries", entries}, {"you", b.own ? EntryJson(*b.own) : json(nullptr)}});
             }));

    DailyRoutes();
}

namespace {
// A date whose board takes runs: the day itself (UTC) from a day early (clocks and time zones) to
// two days late (a run played offline, sent when the game is back online).
constexpr int kEarlyDays = 1, kLateDays = 2;

// "verified" has three states: null while waiting, false with a reason, true with score and rank.
// The rank is used only in the last, so callers may pass 0 otherwise.
json RunJson(const std::string& run, const JobState& s, int rank) {
    if (!s.done) return {{"verified", nullptr}, {"run", run}, {"state", "waiting"}};
    if (!s.outcome.verified) return {{"verified", false}, {"run", run}, {"reason", s.outcome.reason}};
    return {{"verified", true}, {"run", run}, {"score", s.outcome.score}, {"rank", rank}};
}
} // namespace

void GameServer::DailyRoutes() {
    auto& http = *m_http;
    auto date = [](const httplib::Request& req, httplib::Response& res) -> std::optional<std::string> {
        std::string text = req.matches[1];
        // Answers 404 for text that is not a date. A non-empty result has therefore been parsed
        // once, which the posting route relies on when it dereferences ParseDate.
        if (!DailyChallenge::ParseDate(text)) {
            Fail(res, 404, "no such day (the date is YYYY-MM-DD)");
            return std::nullopt;
        }
        return text;
    };
    auto answer = [this](httplib::Response& res, const std::string& run, const JobState& s) {
        // The rank is looked up only for a verified run and at the moment of answering, so asking
        // again later can give another rank for the same run.
        int rank = s.done && s.outcome.verified ? m_store.DailyRank(s.day, s.outcome.score) : 0;
        Reply(res, !s.done ? 202 : s.outcome.verified ? 200 : 422, RunJson(run, s, rank));
    };

    // A run counts only once a verifier has played its replay again in the game's own simulation;
    // the answer waits for that verdict (bounded), then says "waiting" and the run's id to ask again.
    http.Post(R"(/v1/daily/([^/]+)/runs)", Guarded([this, date, answer](const httplib::Request& req, httplib::Response& res) {
                  auto player = Authorize(req, res);
                  if (!player) return;
                  auto day = date(req, res);
                  if (!day) return;
                  if (!m_dailyRuns.Allow(player->id)) {
                      res.set_header("Retry-After", std::to_string(m_dailyRuns.RetryAfterSeconds()));
                      return Fail(res, 429, "too many daily runs for this player");
                  }
                  // The server's payload limit is shared by all routes and sized for saves, so
                  // replays need a check of their own.
                  if (req.body.size() > ReplayCodec::MAX_BYTES)
                      return Fail(res, 413, "a replay is at most " + std::to_string(ReplayCodec::MAX_BYTES) + " bytes");
                  // Days ahead of today count as positive. If today is day 100, boards 98 to 101
                  // give offsets -2 to 1 and take runs; 97 gives -3 and 102 gives 2, and both are
                  // refused.
                  int offset = *DailyChallenge::ParseDate(*day) - DailyChallenge::Today();
                  if (offset > kEarlyDays || offset < -kLateDays)
                      return Reply(res, 422, {{"verified", false}, {"reason", "that day's board takes no runs now"}});
                  std::string why;
                  // Decoding serves only as a check before queueing; the result is dropped and the
                  // original bytes go to the store. They travel as hex text, which the replay
                  // route turns back.
                  if (!ReplayCodec::Decode(req.body, why))
                      return Reply(res, 422, {{"verified", false}, {"reason", "the replay cannot be read: " + why}});
                  std::string run = m_store.EnqueueJob(*day, player->id, engine::ToHex(req.body));
                  // A verdict usually comes within a race's simulation (tens of milliseconds): asked
                  // for often at first, then less often while the verifiers are behind.
                  auto start = std::chrono::steady_clock::now();
                  auto deadline = start + std::chrono::milliseconds(VERDICT_WAIT_MS);
                  auto pause = std::chrono::milliseconds(10);
                  for (;;) {
                      std::this_thread::sleep_for(pause);
                      auto state = m_store.ReadJob(run, player->id);
                      auto now = std::chrono::steady_clock::now();
                      // The job is read before the deadline is tested, so a verdict found by the
                      // last read is still delivered. The request holds its pool thread throughout
                      // this wait.
                      if (!state || state->done || now >= deadline)
                          return answer(res, run, state.value_or(JobState{*day, false, {}}));
                      // The pause stays at 10 ms for the first half second, then grows to 20, 40,
                      // 80 and 160 ms and stops at 200.
                      if (now - start > std::chrono::milliseconds(500))
                          pause = std::min(pause * 2, std::chrono::milliseconds(200));
                  }
              }));

    // A run of the caller's, asked again after a "waiting" answer.
    http.Get(R"(/v1/daily/([^/]+)/runs/([0-9a-f]{1,64}))",
             Guarded([this, date, answer](const httplib::Request& req, httplib::Response& res) {
                 auto player = Authorize(req, res);
                 if (!player) return;
                 auto day = date(req, res);
                 if (!day) return;
                 std::string run = req.matches[2];
                 auto state = m_store.ReadJob(run, player->id);
                 // The day in the path must match the job's own. A wrong day and an unknown run
                 // get the same 404.
                 if (!state || state->day != *day) return Fail(res, 404, "no such run of yours on that day");
                 answer(res, run, *state);
             }));

    // The ghost of any entry on the day's board: the replay that was verified, byte for byte.
    http.Get(R"(/v1/daily/([^/]+)/runs/([0-9a-f]{1,64})/replay)",
             Guarded([this, date](const httplib::Request& req, httplib::Response& res) {
                 // The player is not used further: any valid token may fetch any run on the board.
                 if (!Authorize(req, res)) return;
                 auto day = date(req, res);
                 if (!day) return;
                 auto hex = m_store.DailyReplay(*day, req.matches[2]);
                 // A run that is not found and stored text that does not decode both leave bytes
                 // empty and end in the 404 below.
                 auto bytes = hex ? engine::FromHex(*hex) : std::nullopt;
                 if (!bytes) return Fail(res, 404, "no such run on that day's board");
                 res.status = 200;
                 res.set_content(*bytes, "application/octet-stream");
             }));

    http.Get(R"(/v1/daily/([^/]+)/board)", Guarded([this, date](const httplib::Request& req, httplib::Response& res) {
                 auto player = Authorize(req, res);
                 if (!player) return;
                 auto day = date(req, res);
                 if (!day) return;
                 auto limit = Limit(req, res);
                 if (!limit) return;
                 auto b = m_store.ReadDailyBoard(*day, *limit, player->id);
                 auto entry = [](const BoardEntry& e) {
                     auto j = EntryJson(e);
                     // Adds the run id to the common entry, which is what a client puts in the
                     // replay path to fetch that entry's ghost.
                     j["run"] = e.run;
                     return j;
                 };
                 json entries = json::array();
                 for (const auto& e : b.top) entries.push_back(entry(e));
                 Reply(res, 200, {{"day", *day}, {"entries", entries}, {"you", b.own ? entry(*b.own) : json(nullptr)}});
             }));
}

} // namespace drift::server
