#pragma once
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <memory>
#include <optional>

#include "engine/platform/GameServices.h"
#include "engine/platform/GameServicesCallbackQueue.h"
#include "engine/platform/HttpClient.h"

namespace engine {

class PreferenceStorage;

// The game services over our own server (driftrails-server). Every call is an HTTP request on a
// worker (fetch in a browser); its answer is picked up at the end of a later frame, so nothing waits on
// the network. The account is made on the first sign-in and kept in the preferences; signed in means
// "has an account and the server answered". While the server cannot be reached, sign-in is tried
// again now and then, and the best unsent leaderboard score waits in the preferences to go out then.
//
// Saved games: an open fetches the current version; a commit names that version as its base. The
// server keeps one line of versions, so a conflict only shows as a commit on a stale base (another
// device got there first). It is resolved by the strategy the open asked for: the most recently saved
// (or the longest played, which the server cannot tell) commits this data over the newer version; the
// last known good keeps the server's version and answers the commit as failed.
class GameServicesNetwork : public GameServices {
public:
    static constexpr const char* PREF_URL = "services.url";
    static constexpr const char* PREF_PLAYER = "services.player";
    static constexpr const char* PREF_TOKEN = "services.token";
    static constexpr const char* PREF_PENDING_SCORE = "services.pendingScore.";
    static constexpr const char* PREF_PENDING_DAILY = "services.pendingDaily";
    static constexpr std::size_t MAX_DAILY_REPLAY_BYTES = 256 * 1024; // the largest replay the server takes
    static constexpr std::size_t MAX_PENDING_DAILY_DAYS = 3;          // the days a board takes runs
    static constexpr float REQUEST_TIMEOUT_SECONDS = 8.0f;
    static constexpr int SIGN_IN_RETRY_FRAMES = 900; // about 15 s

    // `boardNames`: the game's leaderboard ids to the server's board names (an id not in it is sent
    // as it is).
    GameServicesNetwork(std::string serverUrl, PreferenceStorage& prefs, std::map<std::string, std::string> boardNames);
    ~GameServicesNetwork() override;

    void Activate(const GameServicesConfig& config) override;
    bool IsActivated() const override { return m_activated; }
    void Authenticate(AuthCallback callback) override;
    bool IsAuthenticated() const override { return m_authenticated; }
    std::string LocalUserId() const override;

    void OpenWithAutomaticConflictResolution(const std::string& filename, SavedGameDataSource source,
                                             ConflictResolutionStrategy strategy, OpenCallback callback) override;
    void ReadBinaryData(const SavedGameMetadata& metadata, ReadCallback callback) override;
    void CommitUpdate(const SavedGameMetadata& metadata, const SavedGameMetadataUpdate& update,
                      std::vector<std::uint8_t> data, CommitCallback callback) override;

    // A failed report keeps its score for the next sign-in; the callback still says it failed.
    void ReportScore(long long score, const std::string& leaderboardId, ReportCallback callback) override;
    // The best `maxCount`, then the local player's own entry when it is not among them.
    void LoadScores(const std::string& leaderboardId, int maxCount, ScoresCallback callback) override;
    // Always raises onLeaderboardUIRequested: the game's screen says so itself when it is offline.
    void ShowLeaderboardUI(const std::string& leaderboardId) override;

    // Signed out or unanswered, the run waits in the preferences (the best claimed one of each day)
    // and goes at the next sign-in or the next daily call that reaches the server.
    void SubmitDailyRun(const std::string& date, std::vector<std::uint8_t> replay, long long claimedScore,
                        DailyRunCallback callback) override;
    void LoadDailyBoard(const std::string& date, int maxCount, ScoresCallback callback) override;
    void LoadDailyReplay(const std::string& date, const std::string& run, ReadCallback callback) override;
    // Unsent daily runs waiting in the preferences.
    std::size_t pendingDailyRuns() const;

    // The status a failed reply maps to.
    static SavedGameRequestStatus StatusFor(const HttpResponse& response);
    size_t pendingRequests() const { return m_queue.pendingCount(); }
    // Signed out, nothing of the player's is on its way (a sign-in retry is not worth waiting for).
    bool HasRequestsInFlight() const override { return m_authenticated && pendingRequests() > 0; }

private:
    struct OpenSave {
        std::optional<long long> version; // none: the server holds no version yet
        std::string modified;
        std::string data;
        ConflictResolutionStrategy strategy = ConflictResolutionStrategy::UseMostRecentlySaved;
    };
    using Reply = std::function<void(const HttpResponse&)>;

    void Call(HttpCall call, Reply reply);
    void WhenDone(std::shared_ptr<HttpRequest> request, Reply reply);
    void SignIn(AuthCallback callback);
    void ScheduleSignInRetry();
    void SendPendingScores();
    void FetchScores(const std::string& leaderboardId, int maxCount, ScoresCallback callback);
    void SendDailyRun(const std::string& date, std::string replay, long long claimedScore, DailyRunCallback callback);
    void KeepDailyRun(const std::string& date, const std::string& replay, long long claimedScore);
    void SendPendingDailyRuns();
    std::vector<LeaderboardScore> ParseBoard(const nlohmann::json& body) const;
    void Commit(const std::string& name, std::string data, int attempt, CommitCallback callback);
    std::string BoardName(const std::string& leaderboardId) const;
    SavedGameMetadata MetadataFor(const std::string& name) const;

    std::string m_url;
    PreferenceStorage& m_prefs;
    std::map<std::string, std::string> m_boardNames;
    GameServicesConfig m_config;
    bool m_activated = false;
    bool m_authenticated = false;
    bool m_signingIn = false;
    std::vector<AuthCallback> m_signInWaiters; // one sign-in at a time, however many ask
    bool m_retryScheduled = false;
    std::string m_player;
    std::string m_token;
    std::map<std::string, OpenSave> m_open;
    // Also where answers wait: dropped with this object, so none outlives it.
    GameServicesCallbackQueue m_queue;
};

} // namespace engine
