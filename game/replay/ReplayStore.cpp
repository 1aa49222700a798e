/*
 * Keeps replay files in one folder, where a track key and a suffix make up the file name. Keep
 * moves the numbered recent files up by one, writes the new run as number 1, may replace the best
 * file, then trims the folder and reports the commit. KeepFriend runs the same write, trim and
 * commit for a single file per day. The folder is the only state, so order and age come from file
 * names and times.
 */
#include "game/replay/ReplayStore.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "engine/core/FileBytes.h"
#include "engine/core/Log.h"
#include "engine/platform/PersistentFiles.h"
#include "game/race/DailyChallenge.h"

namespace drift {

namespace fs = std::filesystem;

// With dailyDay 20000 the key is "daily-20000"; with dailyDay 0 and trackNum 12 it is "track-12".
std::string ReplayStore::TrackKey(const Replay& r) {
    return r.dailyDay > 0 ? "daily-" + std::to_string(r.dailyDay) : "track-" + std::to_string(r.trackNum);
}

bool ReplayStore::WriteFile(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return engine::WriteDataFileAtomically(path, bytes.data(), bytes.size(), "replay");
}

std::optional<std::string> ReplayStore::ReadFile(const fs::path& path, std::size_t maxBytes) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    if (ec || size > maxBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size, '\0');
    if (!in.read(bytes.data(), std::streamsize(size))) return std::nullopt;
    return bytes;
}

bool ReplayStore::Keep(const Replay& replay, const std::string& bytes) {
    const std::string key = TrackKey(replay);
    // The last ones shift down: last-1 is the newest.
    std::error_code ec;
    // Counts down so that 2 moves onto 3, replacing it, before 1 moves onto 2; counting up would
    // overwrite 2 before it had moved. A missing source only sets ec, so a track's first runs pass
    // through.
    for (int i = LAST_PER_TRACK; i > 1; --i)
        fs::rename(m_dir / (key + "-last-" + std::to_string(i - 1) + ".drr"), m_dir / (key + "-last-" + std::to_string(i) + ".drr"), ec);
    bool ok = WriteFile(m_dir / (key + "-last-1.drr"), bytes);
    if (replay.outcome.finished) {
        std::string error;
        auto best = Best(key);
        auto kept = best ? ReplayCodec::Decode(*best, error) : std::nullopt;
        // A best file from another simulationId is replaced whatever its score. Equal scores keep
        // the older run: 1200 does not replace 1200, 1201 does.
        if (!kept || kept->simulationId != replay.simulationId || kept->outcome.score < replay.outcome.score)
            ok = WriteFile(m_dir / (key + "-best.drr"), bytes) && ok;
    }
    Trim();
    engine::PersistentFilesCommitted();
    return ok;
}

fs::path ReplayStore::FriendPath(int day) const {
    return m_dir / ("daily-" + DailyChallenge::DateOf(day) + "-friend.drr");
}

bool ReplayStore::KeepFriend(int day, const std::string& bytes) {
    bool ok = WriteFile(FriendPath(day), bytes);
    Trim();
    engine::PersistentFilesCommitted();
    return ok;
}

std::optional<std::string> ReplayStore::Best(const std::string& trackKey) const {
    // In the data dir, where anyone with the device may have planted a link or a FIFO.
    std::vector<std::uint8_t> bytes;
    if (engine::ReadDataFile((m_dir / (trackKey + "-best.drr")).string(), bytes, ReplayCodec::MAX_BYTES) !=
        engine::FileReadResult::Ok)
        return std::nullopt;
    return std::string(bytes.begin(), bytes.end());
}

void ReplayStore::Trim() const {
    std::error_code ec;
    struct Entry {
        fs::path path;
        fs::file_time_type time;
        std::uintmax_t size;
    };
    std::vector<Entry> lasts;
    std::uintmax_t total = 0;
    for (const auto& e : fs::directory_iterator(m_dir, ec)) {
        if (!e.is_regular_file(ec)) continue;
        std::uintmax_t size = e.file_size(ec);
        // Best and friend files count towards the total, but only names containing "-last-" can be
        // removed below.
        total += size;
        if (e.path().filename().string().find("-last-") != std::string::npos)
            lasts.push_back({e.path(), e.last_write_time(ec), size});
    }
    std::sort(lasts.begin(), lasts.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
    for (const Entry& e : lasts) {
        // With the limit at 4194304 bytes, a total of 4200000 and an oldest file of 10000, one
        // removal leaves 4190000 and the loop stops.
        if (total <= MAX_TOTAL_BYTES) break;
        if (fs::remove(e.path, ec)) total -= e.size;
    }
}

} // namespace drift
