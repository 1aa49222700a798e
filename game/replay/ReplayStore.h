#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "game/replay/Replay.h"

namespace drift {

// The replays kept in the data directory ("replays/"): the last LAST_PER_TRACK of each track and the
// best finished one per track (by score), and never more than MAX_TOTAL_BYTES in all (the oldest
// "last" files go first). Files only: nothing here reads or writes the player's progress.
class ReplayStore {
public:
    static constexpr int LAST_PER_TRACK = 3;
    static constexpr std::uintmax_t MAX_TOTAL_BYTES = 4 * 1024 * 1024;

    explicit ReplayStore(std::filesystem::path dataDir) : m_dir(std::move(dataDir) / "replays") {}

    // Keeps the replay; false (logged) when it cannot be written.
    bool Keep(const Replay& replay, const std::string& bytes);
    // The best replay of a track (its file's bytes), if one is kept.
    std::optional<std::string> Best(const std::string& trackKey) const;
    static std::string TrackKey(const Replay& replay);

    // A friend's run of a day's challenge, pasted as a code: one per day, the newest replacing the last.
    bool KeepFriend(int day, const std::string& bytes);
    // "daily-YYYY-MM-DD-friend.drr" in the store's folder (day: days since 1970-01-01).
    std::filesystem::path FriendPath(int day) const;

    const std::filesystem::path& dir() const { return m_dir; }

    // Writes through a temporary file and a rename, so a file is whole or absent.
    static bool WriteFile(const std::filesystem::path& path, const std::string& bytes);
    static std::optional<std::string> ReadFile(const std::filesystem::path& path, std::size_t maxBytes);

private:
    void Trim() const;
    std::filesystem::path m_dir;
};

} // namespace drift
