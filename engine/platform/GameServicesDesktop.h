#pragma once
#include "engine/platform/GameServices.h"
#include "engine/platform/GameServicesCallbackQueue.h"

#include <cstddef>
#include <filesystem>
#include <map>

struct sqlite3;

namespace engine {

// The desktop game services. Sign-in succeeds when the signed-in setting is on (the command line's
// --signed-in) and the services have been activated. Saved games are files in "<data-dir>/cloud/":
// "<name>.sav" holds the content, written atomically (temporary file, flush, rename), so a crash
// leaves the old or the new content. Copies dropped in as "<name>.<tag>.sav" (another device's
// version) are conflicting versions: opening the saved game keeps the most recently modified one
// whatever strategy is asked for, and removes the rest. Leaderboards keep each player's best score in
// "<data-dir>/leaderboards.sqlite3". With an empty data directory everything lives in memory.
class GameServicesDesktop : public GameServices {
public:
    static constexpr const char* CLOUD_FOLDER = "cloud";
    static constexpr const char* SAVE_EXTENSION = ".sav";
    static constexpr const char* LEADERBOARD_FILE = "leaderboards.sqlite3";
    // A phone's saved game holds at most a few megabytes; anything bigger in the folder is not ours.
    static constexpr std::size_t MAX_SAVED_GAME_BYTES = 3u << 20;
    static constexpr std::size_t MAX_DESCRIPTION_BYTES = 4096;
    static constexpr const char* LOCAL_USER_ID = "desktop-player";

    // `signedIn`: whether the player counts as signed in on this machine, read at each sign-in.
    explicit GameServicesDesktop(std::filesystem::path dataDir = {}, bool signedIn = false);
    ~GameServicesDesktop() override;
    GameServicesDesktop(const GameServicesDesktop&) = delete;
    GameServicesDesktop& operator=(const GameServicesDesktop&) = delete;

    bool signedInSetting() const { return m_signedIn; }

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

    void ReportScore(long long score, const std::string& leaderboardId, ReportCallback callback) override;
    void LoadScores(const std::string& leaderboardId, int maxCount, ScoresCallback callback) override;
    void ShowLeaderboardUI(const std::string& leaderboardId) override;

    // No server to play runs again: the daily board is online only (answered as offline).
    void SubmitDailyRun(const std::string& date, std::vector<std::uint8_t> replay, long long claimedScore,
                        DailyRunCallback callback) override;
    void LoadDailyBoard(const std::string& date, int maxCount, ScoresCallback callback) override;
    void LoadDailyReplay(const std::string& date, const std::string& run, ReadCallback callback) override;

    // Letters, digits, '_' and '-' only, so a name can never leave the cloud folder.
    static bool IsValidSaveName(const std::string& name);
    // Empty in memory mode.
    std::filesystem::path cloudDirectory() const;
    size_t pendingRequests() const { return m_queue.pendingCount(); }

private:
    struct MemorySave {
        std::vector<std::uint8_t> bytes;
        std::string description;
        std::chrono::system_clock::time_point modified{};
    };

    SavedGameRequestStatus CheckAccess(const char* operation) const;
    SavedGameRequestStatus DoOpen(const std::string& filename, SavedGameMetadata& out);
    SavedGameRequestStatus DoRead(const SavedGameMetadata& metadata, std::vector<std::uint8_t>& out);
    SavedGameRequestStatus DoCommit(const SavedGameMetadata& metadata, const SavedGameMetadataUpdate& update,
                                    const std::vector<std::uint8_t>& data, SavedGameMetadata& out);
    void ResolveConflicts(const std::string& name);
    bool OpenLeaderboards();
    void Debug(const std::string& line) const;

    std::filesystem::path m_dataDir;
    bool m_signedIn = false;
    GameServicesConfig m_config;
    bool m_activated = false;
    bool m_authenticated = false;
    std::map<std::string, MemorySave> m_memorySaves;
    sqlite3* m_board = nullptr;
    GameServicesCallbackQueue m_queue;
};

} // namespace engine
