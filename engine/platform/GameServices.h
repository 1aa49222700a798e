#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

// What the game asks of the platform's game services: sign-in, saved games opened by name with
// automatic conflict resolution, leaderboards. Every request answers through its callback on the
// main thread, in a later frame, never from inside the call.

enum class SavedGameRequestStatus { Success, TimeoutError, InternalError, AuthenticationError, BadInputError };
const char* SavedGameRequestStatusName(SavedGameRequestStatus status);

enum class SavedGameDataSource { ReadCacheOrNetwork, ReadNetworkOnly };

// Which version an open keeps when the saved game has conflicting versions.
enum class ConflictResolutionStrategy { UseLastKnownGood, UseMostRecentlySaved, UseLongestPlaytime };

struct SavedGameMetadata {
    std::string filename;
    std::string description;
    std::chrono::system_clock::time_point lastModifiedTimestamp{};
    // True for metadata returned by an open: only open metadata can be read or committed.
    bool isOpen = false;
};

// Changes made to the metadata by a commit; an empty update leaves it as it is.
struct SavedGameMetadataUpdate {
    std::optional<std::string> description;
};

struct GameServicesConfig {
    bool enableSavedGames = false;
    bool debugLogging = false;
};

struct LeaderboardScore {
    std::string playerId;
    long long value = 0;
    int rank = 0; // 1 for the best score
    std::string displayName; // empty when the player has not chosen one
    std::string run;         // daily boards: the entry's verified run, whose replay is its ghost
};

// What the server made of one daily-challenge run. Only a run the server played again itself to the
// same result counts, with the score it computed.
struct DailyRunVerdict {
    enum class Status {
        Verified, // on the day's board (when it is the player's best): `score`, `rank`
        Refused,  // an edited, foreign or unfinished replay, or a day whose board takes no runs: `reason`
        Waiting,  // taken, its verdict not ready yet: it shows on the board once verified
        Offline,  // not sent (no server, not signed in, no answer): kept and sent again once online
    };
    Status status = Status::Offline;
    long long score = 0;
    int rank = 0;
    std::string run;    // the run's id on the server, once it has one
    std::string reason;
};

class GameServices {
public:
    using AuthCallback = std::function<void(bool success)>;
    using OpenCallback = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;
    using ReadCallback = std::function<void(SavedGameRequestStatus, const std::vector<std::uint8_t>&)>;
    using CommitCallback = std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)>;
    using ReportCallback = std::function<void(bool success)>;
    using ScoresCallback = std::function<void(bool success, const std::vector<LeaderboardScore>&)>;
    using DailyRunCallback = std::function<void(const DailyRunVerdict&)>;

    virtual ~GameServices() = default;

    // Makes the services usable with this configuration; sign-in fails until this has been done.
    virtual void Activate(const GameServicesConfig& config) = 0;
    virtual bool IsActivated() const = 0;

    virtual void Authenticate(AuthCallback callback) = 0;
    virtual bool IsAuthenticated() const = 0;
    virtual std::string LocalUserId() const = 0;

    // A saved game that does not exist yet opens fine and reads as no bytes.
    virtual void OpenWithAutomaticConflictResolution(const std::string& filename, SavedGameDataSource source,
                                                     ConflictResolutionStrategy strategy, OpenCallback callback) = 0;
    virtual void ReadBinaryData(const SavedGameMetadata& metadata, ReadCallback callback) = 0;
    virtual void CommitUpdate(const SavedGameMetadata& metadata, const SavedGameMetadataUpdate& update,
                              std::vector<std::uint8_t> data, CommitCallback callback) = 0;

    virtual void ReportScore(long long score, const std::string& leaderboardId, ReportCallback callback) = 0;
    // The best `maxCount` scores of a leaderboard, best first.
    virtual void LoadScores(const std::string& leaderboardId, int maxCount, ScoresCallback callback) = 0;
    // Asks for the platform's leaderboard screen; the desktop raises onLeaderboardUIRequested for the
    // game's own screen to show.
    virtual void ShowLeaderboardUI(const std::string& leaderboardId) = 0;

    Event<const std::string&> onLeaderboardUIRequested;

    // The daily challenge's board, by UTC date ("YYYY-MM-DD"). A finished attempt's replay goes to the
    // server, which plays it again; `claimedScore` (the replay's own) only picks which run to keep
    // while it cannot be sent: the best unsent run of each day waits and goes once the server answers.
    virtual void SubmitDailyRun(const std::string& date, std::vector<std::uint8_t> replay, long long claimedScore,
                                DailyRunCallback callback) = 0;
    // Every daily run's answer, by its date, whoever sent it (the game sends each finished attempt
    // itself; a run that waited offline is answered when it finally goes): a screen listens here to
    // say "verified, 3rd place", "refused" or "will be sent when online".
    Event<const std::string&, const DailyRunVerdict&> onDailyRunVerdict;
    // The day's best `maxCount` (each with its `run`), then the local player's own entry when it is
    // not among them; false offline.
    virtual void LoadDailyBoard(const std::string& date, int maxCount, ScoresCallback callback) = 0;
    // The replay of a board entry (its `run`), to race against as a ghost.
    virtual void LoadDailyReplay(const std::string& date, const std::string& run, ReadCallback callback) = 0;

    // Whether a call is still waiting for its answer (an unattended run lets its last saves land before
    // it quits).
    virtual bool HasRequestsInFlight() const { return false; }

    // The process-wide one, set up at start-up (InstallDesktopServices); asking before that throws.
    static GameServices& Current();
    static void SetCurrent(std::unique_ptr<GameServices> services);
};

} // namespace engine
