/*
 * Answers game-service requests by calling an HTTP server that speaks JSON. Call sends a request
 * with the account's token and WhenDone polls it through m_queue, so replies run as queue jobs.
 * Sign-in comes first: it confirms or creates the account, then sends the scores and daily runs
 * that waited in the preferences. Saved games go through m_open, which holds content and version
 * for each opened name: an open fills it, a read copies from it, and a commit sends its version as
 * the base so the server can notice changes from another device.
 */
#include "engine/platform/GameServicesNetwork.h"

#include <algorithm>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/core/Hex.h"
#include "engine/core/Log.h"
#include "engine/platform/GameServicesDesktop.h"
#include "engine/platform/PreferenceStorage.h"

namespace engine {

using nlohmann::json;

namespace {

// Reads a UTC time; timegm is used because mktime would apply the local time zone. The
// milliseconds are optional, since six fields are enough. Text that does not fit, including the
// empty string of a save that was never stored, gives the epoch.
std::chrono::system_clock::time_point ParseModified(const std::string& text) {
    std::tm tm{};
    int ms = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d.%3dZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour,
                    &tm.tm_min, &tm.tm_sec, &ms) < 6)
        return {};
    // struct tm counts years from 1900 and months from 0, so year 2024 becomes 124 and May becomes
    // 4.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    return std::chrono::system_clock::from_time_t(timegm(&tm)) + std::chrono::milliseconds(ms);
}

// With exceptions turned off, a body that is not JSON gives a discarded value, for which is_object
// and is_array are false. Callers must test is_object before they use value(), which throws on
// anything that is not an object.
json ParseBody(const HttpResponse& r) {
    return json::parse(r.body.begin(), r.body.end(), nullptr, false);
}

// Checks the shape and not the calendar, so month 13 passes. It keeps characters such as '/' and
// '?' out of the request paths built from the date.
bool IsDate(const std::string& s) {
    return s.size() == 10 && s[4] == '-' && s[7] == '-' &&
           std::all_of(s.begin(), s.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

// Accepts 1 to 64 lower-case hex digits; upper case is refused. The id becomes part of a request
// path.
bool IsRunId(const std::string& s) {
    return !s.empty() && s.size() <= 64 &&
           std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

} // namespace

// If the stored address differs, player and token stay empty, and the empty token is what makes
// SignIn create an account.
GameServicesNetwork::GameServicesNetwork(std::string serverUrl, PreferenceStorage& prefs,
                                         std::map<std::string, std::string> boardNames)
    : m_url(std::move(serverUrl)), m_prefs(prefs), m_boardNames(std::move(boardNames)) {
    // An account belongs to one server: pointing the game at another one starts afresh there.
    if (m_prefs.GetString(PREF_URL) == m_url) {
        m_player = m_prefs.GetString(PREF_PLAYER);
        m_token = m_prefs.GetString(PREF_TOKEN);
    }
}

GameServicesNetwork::~GameServicesNetwork() = default;

// The network error is tested first because there is no server answer to judge in that case. A 2xx
// only says that the server agreed: callers that need a certain body must check it themselves and
// turn Success into an error if it does not fit.
SavedGameRequestStatus GameServicesNetwork::StatusFor(const HttpResponse& r) {
    if (r.isNetworkError) return SavedGameRequestStatus::TimeoutError;
    if (r.status == 401 || r.status == 403) return SavedGameRequestStatus::AuthenticationError;
    if (r.status == 400 || r.status == 404 || r.status == 413 || r.status == 422) return SavedGameRequestStatus::BadInputError;
    if (r.status >= 200 && r.status < 300) return SavedGameRequestStatus::Success;
    return SavedGameRequestStatus::InternalError; // 429, 5xx, anything unexpected
}

// Waits without blocking: as long as the request is unfinished, the job posts itself again with
// the same request and reply. The shared pointer moves along from job to job and keeps the request
// alive. The reply runs once, inside a queue job.
void GameServicesNetwork::WhenDone(std::shared_ptr<HttpRequest> request, Reply reply) {
    m_queue.Post([this, request = std::move(request), reply = std::move(reply)]() mutable {
        if (!request->isDone()) return WhenDone(std::move(request), std::move(reply));
        reply(request->response());
    });
}

// The token is read when the request is made, so a caller that wants to send none must clear
// m_token first, as the account creation in SignIn does.
void GameServicesNetwork::Call(HttpCall call, Reply reply) {
    if (!m_token.empty()) call.headers.emplace_back("Authorization", "Bearer " + m_token);
    WhenDone(HttpClient::Send(m_url, std::move(call), REQUEST_TIMEOUT_SECONDS, 1u << 20), std::move(reply));
}

void GameServicesNetwork::Activate(const GameServicesConfig& config) {
    m_config = config;
    m_activated = true;
    Log::Info("Game services: our server at " + m_url);
}

std::string GameServicesNetwork::LocalUserId() const { return m_authenticated ? m_player : ""; }

void GameServicesNetwork::Authenticate(AuthCallback callback) {
    // This failure comes from the queue like the others, but it schedules no retry; the game has
    // to activate the services and ask again.
    if (!m_activated) {
        m_queue.Post([callback = std::move(callback)] {
            Log::Warning("Game services sign-in failed: the services are not activated");
            if (callback) callback(false);
        });
        return;
    }
    SignIn(std::move(callback));
}

// First asks the server about the stored account, and creates a new one if there is no token or
// the server answers 401. Both paths end in finish, which answers all the waiting callers
// together.
void GameServicesNetwork::SignIn(AuthCallback callback) {
    // A second sign-in while one runs would make a second account: it waits for the first instead.
    m_signInWaiters.push_back(std::move(callback));
    if (m_signingIn) return;
    m_signingIn = true;
    auto finish = [this](bool ok, const std::string& why) {
        // Cleared before anything else runs, so that a waiter which asks for a new sign-in starts
        // one and does not wait for an attempt that is already over.
        m_signingIn = false;
        m_authenticated = ok;
        if (ok) {
            Log::Info("Game services signed in as " + m_player);
            // Must follow the assignment of m_authenticated: while that is false, ReportScore
            // would only put the score back into the preferences.
            SendPendingScores();
            SendPendingDailyRuns();
        } else {
            Log::Info("Game services sign-in failed: " + why);
            ScheduleSignInRetry();
        }
        // The list is moved out first because a waiter may call Authenticate and so add to
        // m_signInWaiters, which would upset a loop running over it. Waiters can be empty, since
        // the automatic retry passes none.
        auto waiters = std::move(m_signInWaiters);
        m_signInWaiters.clear();
        for (auto& waiter : waiters)
            if (waiter) waiter(ok);
    };
    auto create = [this, finish] {
        HttpCall call;
        call.method = "POST";
        call.path = "/v1/players";
        call.body = "{}";
        // Call would otherwise attach the rejected token to the request for a new account.
        m_token.clear();
        Call(call, [this, finish](const HttpResponse& r) {
            auto body = ParseBody(r);
            // The null default makes a missing field fail the string test in the same way as one
            // of the wrong type. Nothing is stored unless both player and token are there.
            if (r.isNetworkError || r.status != 201 || !body.is_object() || !body.value("token", json()).is_string() ||
                !body.value("player", json()).is_string())
                return finish(false, r.isNetworkError ? r.error : "the server refused a new account (" + std::to_string(r.status) + ")");
            m_player = body["player"].get<std::string>();
            m_token = body["token"].get<std::string>();
            m_prefs.SetString(PREF_URL, m_url);
            m_prefs.SetString(PREF_PLAYER, m_player);
            m_prefs.SetString(PREF_TOKEN, m_token);
            m_prefs.Save(); // an account lost to a crash now would orphan its saves
            Log::Info("Game services: new account " + m_player);
            finish(true, "");
        });
    };
    if (m_token.empty()) return create();
    HttpCall me;
    me.path = "/v1/players/me";
    // The lambdas are captured by copy because the reply runs after SignIn has returned. Only 401
    // leads to a new account.
    Call(me, [finish, create](const HttpResponse& r) {
        if (r.status == 401) {
            Log::Warning("Game services: the server no longer knows this account; making a new one");
            return create();
        }
        // Any other failure, such as a 503 or a lost connection, keeps the stored token, so the
        // retry asks for the same account again.
        if (r.status != 200) return finish(false, r.isNetworkError ? r.error : "status " + std::to_string(r.status));
        finish(true, "");
    });
}

// Keeps at most one retry waiting. Each failed sign-in schedules the next through finish, so
// attempts go on until one succeeds.
void GameServicesNetwork::ScheduleSignInRetry() {
    if (m_retryScheduled) return;
    m_retryScheduled = true;
    m_queue.Post(
        [this] {
            // Cleared before SignIn, or a failure of this attempt could not schedule another one.
            m_retryScheduled = false;
            // The game may have signed in by itself, or be doing so, since the retry was
            // scheduled; then nothing is left to do.
            if (!m_authenticated && !m_signingIn) SignIn(nullptr);
        },
        SIGN_IN_RETRY_FRAMES);
}

void GameServicesNetwork::OpenWithAutomaticConflictResolution(const std::string& filename, SavedGameDataSource,
                                                              ConflictResolutionStrategy strategy, OpenCallback callback) {
    // Refusals go through the queue as well, so the caller gets its answer after this method has
    // returned, just as with a real reply.
    auto fail = [this, filename, callback](SavedGameRequestStatus status) {
        m_queue.Post([callback, status] {
            if (callback) callback(status, SavedGameMetadata{});
        });
    };
    if (!m_authenticated) return fail(SavedGameRequestStatus::AuthenticationError);
    // Uses the desktop rule for the characters but allows only 64 of them, where the desktop
    // allows 100. The name goes into the request path as it is, so it must need no escaping.
    if (!GameServicesDesktop::IsValidSaveName(filename) || filename.size() > 64)
        return fail(SavedGameRequestStatus::BadInputError);
    if (!m_config.enableSavedGames) return fail(SavedGameRequestStatus::InternalError);
    HttpCall call;
    call.path = "/v1/saves/" + filename;
    Call(call, [this, filename, strategy, callback](const HttpResponse& r) {
        OpenSave open;
        open.strategy = strategy;
        auto body = ParseBody(r);
        if (r.status == 404) {
            // A saved game that does not exist yet opens fine and reads as no bytes.
        } else if (r.status == 200 && body.is_object() && body.value("version", json()).is_number_integer() &&
                   body.value("data", json()).is_string()) {
            // For a 404 the version stays empty, and the first commit then sends a null base.
            open.version = body["version"].get<long long>();
            open.modified = body.value("modified", "");
            open.data = body["data"].get<std::string>();
        } else {
            auto status = StatusFor(r);
            // A 200 with an unusable body also ends up here, and StatusFor calls it Success. It
            // must not be reported as such, because nothing was put into m_open.
            if (status == SavedGameRequestStatus::Success) status = SavedGameRequestStatus::InternalError;
            // After this, calls that need a sign-in are refused until a new one succeeds.
            if (status == SavedGameRequestStatus::AuthenticationError) m_authenticated = false;
            if (callback) callback(status, SavedGameMetadata{});
            return;
        }
        // Replaces what an earlier open of the same name left behind, including its version and
        // strategy.
        m_open[filename] = std::move(open);
        if (callback) callback(SavedGameRequestStatus::Success, MetadataFor(filename));
    });
}

SavedGameMetadata GameServicesNetwork::MetadataFor(const std::string& name) const {
    SavedGameMetadata m;
    m.filename = name;
    m.isOpen = true;
    if (auto it = m_open.find(name); it != m_open.end()) m.lastModifiedTimestamp = ParseModified(it->second.modified);
    return m;
}

// Sends no request: the bytes come from the copy that the last open or successful commit left in
// m_open. They are copied when the call is made, so a commit that finishes before the callback
// does not change them.
void GameServicesNetwork::ReadBinaryData(const SavedGameMetadata& metadata, ReadCallback callback) {
    auto it = m_open.find(metadata.filename);
    // The iterator is used below only on Success, which guarantees that it points to an entry.
    SavedGameRequestStatus status = !m_authenticated ? SavedGameRequestStatus::AuthenticationError
                                    : (!metadata.isOpen || it == m_open.end()) ? SavedGameRequestStatus::BadInputError
                                                                               : SavedGameRequestStatus::Success;
    std::vector<std::uint8_t> bytes;
    if (status == SavedGameRequestStatus::Success) bytes.assign(it->second.data.begin(), it->second.data.end());
    m_queue.Post([callback = std::move(callback), status, bytes = std::move(bytes)] {
        if (callback) callback(status, bytes);
    });
}

// The metadata update is ignored, so no description reaches the server. Unlike on the desktop, the
// metadata given back stays open, and further commits can follow without another open.
void GameServicesNetwork::CommitUpdate(const SavedGameMetadata& metadata, const SavedGameMetadataUpdate&,
                                       std::vector<std::uint8_t> data, CommitCallback callback) {
    SavedGameRequestStatus refusal = SavedGameRequestStatus::Success;
    if (!m_authenticated) refusal = SavedGameRequestStatus::AuthenticationError;
    else if (!metadata.isOpen || !m_open.count(metadata.filename)) refusal = SavedGameRequestStatus::BadInputError;
    if (refusal != SavedGameRequestStatus::Success) {
        m_queue.Post([callback = std::move(callback), refusal] {
            if (callback) callback(refusal, SavedGameMetadata{});
        });
        return;
    }
    Commit(metadata.filename, std::string(data.begin(), data.end()), 0, std::move(callback));
}

// Sends the content with the version it is based on; a 409 means the server holds a different one.
// Under UseLastKnownGood the server's version wins, otherwise this content is sent again on top of
// it. CommitUpdate has made sure that the name is in m_open.
void GameServicesNetwork::Commit(const std::string& name, std::string data, int attempt, CommitCallback callback) {
    const auto& open = m_open[name];
    HttpCall call;
    call.method = "PUT";
    call.path = "/v1/saves/" + name;
    json body = {{"base", open.version ? json(*open.version) : json(nullptr)}, {"data", data}};
    call.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
    Call(call, [this, name, data = std::move(data), attempt, callback](const HttpResponse& r) mutable {
        // Looked up again because the reply runs long after the outer method and its reference are
        // gone.
        auto& open = m_open[name];
        auto reply = ParseBody(r);
        if (r.status == 200 && reply.is_object() && reply.value("version", json()).is_number_integer()) {
            // Later commits build on this version, and reads now give the content just stored.
            open.version = reply["version"].get<long long>();
            open.modified = reply.value("modified", "");
            open.data = data;
            if (callback) callback(SavedGameRequestStatus::Success, MetadataFor(name));
            return;
        }
        if (r.status == 409 && reply.is_object()) {
            auto current = reply.value("current", json());
            // Stays empty if the reply names no current version, and the next try then sends a
            // null base.
            std::optional<long long> version;
            if (current.is_object() && current.value("version", json()).is_number_integer())
                version = current["version"].get<long long>();
            if (open.strategy == ConflictResolutionStrategy::UseLastKnownGood) {
                Log::Warning("Saved game " + name + " changed on another device: kept that version");
                // The caller gets an error because its data was not stored. The cached content is
                // not updated here, so reading the other device's bytes takes a new open.
                open.version = version;
                if (callback) callback(SavedGameRequestStatus::InternalError, SavedGameMetadata{});
                return;
            }
            // This commit is the most recently saved version: it goes over the newer base.
            if (attempt < 3) {
                // Attempts count from 0, so there are up to four requests: the first and three
                // repeats. A fourth 409 falls through to StatusFor, which has no case for it and
                // gives InternalError.
                Log::Info("Saved game " + name + " changed on another device: saving this newer progress over it");
                open.version = version;
                Commit(name, std::move(data), attempt + 1, std::move(callback));
                return;
            }
        }
        auto status = StatusFor(r);
        if (status == SavedGameRequestStatus::Success) status = SavedGameRequestStatus::InternalError;
        if (status == SavedGameRequestStatus::AuthenticationError) m_authenticated = false;
        if (callback) callback(status, SavedGameMetadata{});
    });
}

// An id without an entry in the map is used as the board name itself.
std::string GameServicesNetwork::BoardName(const std::string& leaderboardId) const {
    auto it = m_boardNames.find(leaderboardId);
    return it == m_boardNames.end() ? leaderboardId : it->second;
}

// Sends the score, or keeps it in the preferences while there is no sign-in. A kept score answers
// false, so false does not mean that it is lost.
void GameServicesNetwork::ReportScore(long long score, const std::string& leaderboardId, ReportCallback callback) {
    std::string board = BoardName(leaderboardId);
    auto keep = [this, board, score] {
        std::string key = PREF_PENDING_SCORE + board;
        // One score waits per board, the best: with 300 waiting, 200 is ignored and 450 takes its
        // place. -1 stands for nothing waiting, so 0 can be kept but a negative score cannot.
        if (score > m_prefs.GetInt(key, -1)) {
            m_prefs.SetInt(key, static_cast<int>(score));
            m_prefs.Save();
        }
    };
    if (!m_authenticated) {
        keep();
        m_queue.Post([callback = std::move(callback)] {
            if (callback) callback(false);
        });
        return;
    }
    HttpCall call;
    call.method = "POST";
    call.path = "/v1/leaderboards/" + board + "/scores";
    call.body = json{{"score", score}}.dump();
    Call(call, [this, keep, callback = std::move(callback)](const HttpResponse& r) {
        bool ok = r.status == 200;
        // Keeps the score when the connection failed, the server broke down or it asked for fewer
        // requests. A refusal such as 422 is not kept.
        if (r.isNetworkError || r.status >= 500 || r.status == 429) keep();
        if (callback) callback(ok);
        // Cannot go round for ever: SendPendingScores deletes each score before sending it, and a
        // failed one is put back without reaching this call.
        if (ok) SendPendingScores(); // the server is back: what waited goes too
    });
}

// Covers the boards named in the map. A score kept for an id outside it goes out when LoadScores
// is called for that board.
void GameServicesNetwork::SendPendingScores() {
    for (const auto& entry : m_boardNames) {
        const std::string& id = entry.first;
        std::string board = entry.second; // a copy: lambdas cannot capture a structured binding everywhere
        std::string key = PREF_PENDING_SCORE + board;
        int score = m_prefs.GetInt(key, -1);
        if (score < 0) continue;
        // Deleted before sending, because a successful reply calls this method again and would
        // find and send the same score once more. If sending fails, ReportScore stores it again.
        m_prefs.DeleteKey(key);
        m_prefs.Save();
        ReportScore(score, id, [board](bool ok) { Log::Info("Sent the waiting " + board + " score: " + (ok ? "True" : "False")); });
    }
}

void GameServicesNetwork::LoadScores(const std::string& leaderboardId, int maxCount, ScoresCallback callback) {
    if (!m_authenticated) {
        m_queue.Post([callback = std::move(callback)] {
            if (callback) callback(false, {});
        });
        return;
    }
    // A score that waited for the server goes first, so the board read after it already shows it.
    const std::string key = PREF_PENDING_SCORE + BoardName(leaderboardId);
    const int waiting = m_prefs.GetInt(key, -1);
    // 0 is a real score; only the default of -1 means that none is waiting.
    if (waiting >= 0) {
        m_prefs.DeleteKey(key);
        m_prefs.Save();
        ReportScore(waiting, leaderboardId, [this, leaderboardId, maxCount, callback](bool) {
            FetchScores(leaderboardId, maxCount, callback); // a failed report keeps the score for later
        });
        return;
    }
    // The map lookup of the board name happens again in FetchScores, so the id is passed on and
    // not the name.
    FetchScores(leaderboardId, maxCount, std::move(callback));
}

void GameServicesNetwork::FetchScores(const std::string& leaderboardId, int maxCount, ScoresCallback callback) {
    HttpCall call;
    // The limit is forced into 1 to 100: a count of 0 or -5 asks for 1 entry, and 500 asks for
    // 100.
    call.path = "/v1/leaderboards/" + BoardName(leaderboardId) + "?limit=" + std::to_string(std::clamp(maxCount, 1, 100));
    Call(call, [this, callback = std::move(callback)](const HttpResponse& r) {
        auto body = ParseBody(r);
        if (r.status != 200 || !body.is_object() || !body.value("entries", json()).is_array()) {
            if (callback) callback(false, {});
            return;
        }
        auto scores = ParseBoard(body);
        if (callback) callback(true, scores);
        // A good reply shows that the server can be reached, so it is also the moment to send
        // scores of other boards.
        SendPendingScores();
    });
}

// Raises the event without a sign-in check, unlike the desktop class, so listeners must cope with
// a player who is not signed in.
void GameServicesNetwork::ShowLeaderboardUI(const std::string& leaderboardId) {
    m_queue.Post([this, leaderboardId] {
        Log::Info("Leaderboard screen requested: " + leaderboardId);
        onLeaderboardUIRequested.Raise(leaderboardId);
    });
}

// The caller must have checked that "entries" is an array, since reading a missing key from a
// const json is not allowed. Entries that are not objects are skipped.
std::vector<LeaderboardScore> GameServicesNetwork::ParseBoard(const json& body) const {
    std::vector<LeaderboardScore> scores;
    auto add = [&](const json& e) {
        if (!e.is_object()) return;
        LeaderboardScore s;
        s.playerId = e.value("player", "");
        s.value = e.value("score", 0LL);
        s.rank = e.value("rank", 0);
        if (e.value("name", json()).is_string()) s.displayName = e["name"].get<std::string>();
        if (e.value("run", json()).is_string()) s.run = e["run"].get<std::string>();
        scores.push_back(std::move(s));
    };
    bool ownShown = false;
    for (const auto& e : body["entries"]) {
        add(e);
        ownShown = ownShown || (!scores.empty() && scores.back().playerId == m_player);
    }
    // Adds the player's own row when the list does not reach it: with a limit of 10 and the player
    // in place 57, the result has 11 rows. It can therefore be one longer than was asked for.
    if (!ownShown && body.value("you", json()).is_object()) add(body["you"]);
    return scores;
}

// A run that cannot be valid is refused here without a request, one made before sign-in is kept,
// and the rest are sent. In each case the callback is called first and the event raised after it.
void GameServicesNetwork::SubmitDailyRun(const std::string& date, std::vector<std::uint8_t> replay,
                                         long long claimedScore, DailyRunCallback callback) {
    if (!IsDate(date) || replay.empty() || replay.size() > MAX_DAILY_REPLAY_BYTES) {
        m_queue.Post([this, date, callback = std::move(callback)] {
            DailyRunVerdict v;
            v.status = DailyRunVerdict::Status::Refused;
            v.reason = "not a daily run this game can send";
            if (callback) callback(v);
            onDailyRunVerdict.Raise(date, v);
        });
        return;
    }
    std::string bytes(replay.begin(), replay.end());
    if (!m_authenticated) {
        // Stored right away and not in the queued job, so the run is already in the preferences if
        // the game ends before the queue runs.
        KeepDailyRun(date, bytes, claimedScore);
        m_queue.Post([this, date, callback = std::move(callback)] {
            Log::Info("Daily run of " + date + " kept to send once the game server answers");
            if (callback) callback(DailyRunVerdict{});
            onDailyRunVerdict.Raise(date, DailyRunVerdict{});
        });
        return;
    }
    SendDailyRun(date, std::move(bytes), claimedScore, std::move(callback));
}

// Sends the replay as raw bytes and turns the reply into a verdict. The reply also holds on to the
// replay and the claimed score, because a failed send needs both to keep the run.
void GameServicesNetwork::SendDailyRun(const std::string& date, std::string replay, long long claimedScore,
                                       DailyRunCallback callback) {
    HttpCall call;
    call.method = "POST";
    call.path = "/v1/daily/" + date + "/runs";
    call.contentType = "application/octet-stream";
    call.body = replay;
    Call(call, [this, date, replay = std::move(replay), claimedScore, callback = std::move(callback)](const HttpResponse& r) {
        auto body = ParseBody(r);
        DailyRunVerdict v;
        if (body.is_object() && body.value("run", json()).is_string()) v.run = body["run"].get<std::string>();
        // Compares with the JSON value true, so a text "true" or a 1 does not count. A 200 without
        // it is treated like a failed send, and the run is kept.
        if (r.status == 200 && body.is_object() && body.value("verified", json()) == json(true)) {
            v.status = DailyRunVerdict::Status::Verified;
            v.score = body.value("score", 0LL);
            v.rank = body.value("rank", 0);
            Log::Info("Daily run of " + date + " verified: score " + std::to_string(v.score) + ", place " +
                      std::to_string(v.rank));
        } else if (r.status == 202) {
            v.status = DailyRunVerdict::Status::Waiting;
            Log::Info("Daily run of " + date + " sent; its verdict is not ready yet");
        } else if (r.status == 400 || r.status == 404 || r.status == 413 || r.status == 422) {
            // Sending it again would be refused again.
            v.status = DailyRunVerdict::Status::Refused;
            // Prefers "reason", falls back to "error", and stays empty if the body is not a JSON
            // object.
            v.reason = body.is_object() ? body.value("reason", body.value("error", std::string())) : std::string();
            Log::Warning("Daily run of " + date + " refused by the server: " + v.reason);
        } else {
            if (r.status == 401) m_authenticated = false;
            // The verdict keeps its default status here, which is the offline one, so the caller
            // learns that the run has not been judged.
            KeepDailyRun(date, replay, claimedScore);
            Log::Info("Daily run of " + date + " kept to send again: " +
                      (r.isNetworkError ? r.error : "status " + std::to_string(r.status)));
        }
        if (callback) callback(v);
        onDailyRunVerdict.Raise(date, v);
        // An offline verdict must not start this, or the run that was just kept would be sent
        // again at once, over and over while the server is down.
        if (v.status != DailyRunVerdict::Status::Offline) SendPendingDailyRuns(); // the server is back
    });
}

// The waiting runs are a JSON array in one preference, with one run per date. Unreadable content
// counts as an empty list. For a date with 500 waiting, a claim of 400 or 500 changes nothing,
// while 600 replaces the old run.
void GameServicesNetwork::KeepDailyRun(const std::string& date, const std::string& replay, long long claimedScore) {
    json pending = json::parse(m_prefs.GetString(PREF_PENDING_DAILY), nullptr, false);
    if (!pending.is_array()) pending = json::array();
    for (const auto& p : pending)
        if (p.is_object() && p.value("date", "") == date && p.value("score", -1LL) >= claimedScore) return;
    json kept = json::array();
    // Copies the other days and leaves out this one, whose waiting run has just proved to be the
    // lower.
    for (const auto& p : pending)
        if (p.is_object() && p.value("date", "") != date) kept.push_back(p);
    // The replay is arbitrary bytes and JSON text must be valid UTF-8, so it is stored as hex.
    // Dates written with the year first sort by time as plain text, which the sort below uses to
    // put the oldest last.
    kept.push_back({{"date", date}, {"score", claimedScore}, {"replay", ToHex(replay)}});
    // The newest days only: older boards take no runs any more.
    std::sort(kept.begin(), kept.end(), [](const json& a, const json& b) { return a.value("date", "") > b.value("date", ""); });
    while (kept.size() > MAX_PENDING_DAILY_DAYS) kept.erase(kept.end() - 1);
    m_prefs.SetString(PREF_PENDING_DAILY, kept.dump());
    m_prefs.Save();
}

std::size_t GameServicesNetwork::pendingDailyRuns() const {
    json pending = json::parse(m_prefs.GetString(PREF_PENDING_DAILY), nullptr, false);
    return pending.is_array() ? pending.size() : 0;
}

// Empties the list before it sends anything, because each reply that is not offline calls this
// method again and would otherwise send the same runs twice. Runs that fail return to the list
// through KeepDailyRun.
void GameServicesNetwork::SendPendingDailyRuns() {
    json pending = json::parse(m_prefs.GetString(PREF_PENDING_DAILY), nullptr, false);
    if (!pending.is_array() || pending.empty()) return;
    m_prefs.DeleteKey(PREF_PENDING_DAILY);
    m_prefs.Save();
    for (const auto& p : pending) {
        if (!p.is_object()) continue;
        std::string date = p.value("date", "");
        auto replay = FromHex(p.value("replay", ""));
        // A damaged entry is dropped for good here, since the stored list is already deleted.
        if (!IsDate(date) || !replay || replay->empty()) continue;
        // There is no caller left to answer, so the verdict is reported through the event alone.
        SendDailyRun(date, std::move(*replay), p.value("score", 0LL), nullptr);
    }
}

// A date of the wrong shape gets the same plain failure as a missing sign-in; the callback cannot
// tell them apart.
void GameServicesNetwork::LoadDailyBoard(const std::string& date, int maxCount, ScoresCallback callback) {
    if (!m_authenticated || !IsDate(date)) {
        m_queue.Post([callback = std::move(callback)] {
            if (callback) callback(false, {});
        });
        return;
    }
    HttpCall call;
    call.path = "/v1/daily/" + date + "/board?limit=" + std::to_string(std::clamp(maxCount, 1, 100));
    Call(call, [this, callback = std::move(callback)](const HttpResponse& r) {
        auto body = ParseBody(r);
        if (r.status != 200 || !body.is_object() || !body.value("entries", json()).is_array()) {
            if (callback) callback(false, {});
            return;
        }
        if (callback) callback(true, ParseBoard(body));
        // A good reply is a chance to send the waiting daily runs. The board handed out above was
        // read before them and does not show them yet.
        SendPendingDailyRuns();
    });
}

void GameServicesNetwork::LoadDailyReplay(const std::string& date, const std::string& run, ReadCallback callback) {
    // Sign-in is judged before the arguments, so a malformed date or run id is reported only to a
    // signed-in player.
    SavedGameRequestStatus refusal = !m_authenticated                    ? SavedGameRequestStatus::AuthenticationError
                                     : (!IsDate(date) || !IsRunId(run)) ? SavedGameRequestStatus::BadInputError
                                                                         : SavedGameRequestStatus::Success;
    if (refusal != SavedGameRequestStatus::Success) {
        m_queue.Post([callback = std::move(callback), refusal] {
            if (callback) callback(refusal, {});
        });
        return;
    }
    HttpCall call;
    call.path = "/v1/daily/" + date + "/runs/" + run + "/replay";
    Call(call, [callback = std::move(callback)](const HttpResponse& r) {
        auto status = StatusFor(r);
        // The replay is the raw body, not JSON. On a failure the body may hold an error text, so
        // an empty list is passed on in its place.
        if (callback) callback(status, status == SavedGameRequestStatus::Success ? r.body : std::vector<std::uint8_t>{});
    });
}

} // namespace engine
