/*
 * Answers game-service requests on the local machine: saved games live in files, or in a map when
 * the data directory is empty, and leaderboards in SQLite. A request that takes a callback is
 * packed into a job on m_queue; the job does the work and then calls the callback, so the answer
 * comes when the queue runs and not inside the call. CheckAccess guards the saved-game jobs, so
 * Activate and a successful Authenticate must come first. The metadata from an open is then handed
 * back to read and commit. The leaderboard jobs test the sign-in themselves and open the database
 * on first use.
 */
#include "engine/platform/GameServicesDesktop.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "engine/core/FileBytes.h"
#include "engine/core/Log.h"
#include "engine/platform/PersistentFiles.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultUser = GameServicesDesktop::LOCAL_USER_ID;

// File write times and saved-game timestamps use different clocks, so a write time has to be
// converted before it can go into the metadata.
std::chrono::system_clock::time_point ToSystemTime(fs::file_time_type t) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
    // This library's file clock has no to_sys, but it counts from the same epoch as the system clock.
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(t.time_since_epoch()));
#else
    return std::chrono::file_clock::to_sys(t);
#endif
}

} // namespace

GameServicesDesktop::GameServicesDesktop(fs::path dataDir, bool signedIn) : m_dataDir(std::move(dataDir)), m_signedIn(signedIn) {}

// The connection exists only after a successful OpenLeaderboards, because a failed one closes it
// and sets m_board back to null. sqlite3_close refuses a connection with unfinished statements;
// the score jobs finalize theirs before they end.
GameServicesDesktop::~GameServicesDesktop() {
    if (m_board) sqlite3_close(m_board);
}


// Tests for the empty data directory because joining it with the folder name would give a relative
// "cloud" path in the working directory, and callers could no longer tell memory mode from file
// mode.
fs::path GameServicesDesktop::cloudDirectory() const {
    return m_dataDir.empty() ? fs::path() : m_dataDir / CLOUD_FOLDER;
}

// Names must pass here before they are joined to a path. Since '.' is not allowed,
// "slot.tablet.sav" can only be a version of "slot" and never a saved game of its own, which
// ResolveConflicts depends on.
bool GameServicesDesktop::IsValidSaveName(const std::string& name) {
    if (name.empty() || name.size() > 100) return false;
    for (char c : name) {
        // Written as plain ranges so the result does not depend on the locale, as isalnum would.
        // The bytes of an accented UTF-8 letter fall outside them and are refused.
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

void GameServicesDesktop::Debug(const std::string& line) const {
    if (m_config.debugLogging) Log::Info("[GameServices] " + line);
}

// Takes effect at once and not through the queue, so an Authenticate that was posted earlier but
// has not run yet already sees the services as activated. A second call replaces the configuration
// and leaves the sign-in state alone.
void GameServicesDesktop::Activate(const GameServicesConfig& config) {
    m_config = config;
    m_activated = true;
    Debug(std::string("activated, saved games ") + (config.enableSavedGames ? "on" : "off"));
}

// Activation is tested when the job runs, not when the request is made. The result is stored
// either way, so a failed attempt also ends an earlier sign-in.
void GameServicesDesktop::Authenticate(AuthCallback callback) {
    m_queue.Post([this, callback = std::move(callback)] {
        bool success = m_activated && m_signedIn;
        if (!m_activated) Log::Warning("Game services sign-in failed: the services are not activated");
        else if (!success) Log::Info("Game services sign-in failed: this machine is not signed in");
        else Log::Info(std::string("Game services signed in as ") + kDefaultUser);
        // Set before the callback, so that the callback can already use LocalUserId or other calls
        // that need the sign-in.
        m_authenticated = success;
        if (callback) callback(success);
    });
}

std::string GameServicesDesktop::LocalUserId() const { return m_authenticated ? kDefaultUser : ""; }

// Sign-in is tested before the saved-games switch, so a player who is not signed in gets
// AuthenticationError even when saved games are off. The Do methods call this from their queued
// job, so what counts is the state at that moment and not at the time of the request.
SavedGameRequestStatus GameServicesDesktop::CheckAccess(const char* operation) const {
    if (!m_activated || !m_authenticated) {
        Debug(std::string(operation) + ": not signed in");
        return SavedGameRequestStatus::AuthenticationError;
    }
    if (!m_config.enableSavedGames) {
        Log::Warning(std::string("Saved games are not enabled in the game-services configuration (") + operation + ")");
        return SavedGameRequestStatus::InternalError;
    }
    return SavedGameRequestStatus::Success;
}

void GameServicesDesktop::OpenWithAutomaticConflictResolution(const std::string& filename, SavedGameDataSource,
                                                              ConflictResolutionStrategy, OpenCallback callback) {
    m_queue.Post([this, filename, callback = std::move(callback)] {
        SavedGameMetadata metadata;
        SavedGameRequestStatus status = DoOpen(filename, metadata);
        Debug("open " + filename + ": " + SavedGameRequestStatusName(status));
        if (callback) callback(status, metadata);
    });
}

// Fills the metadata in steps: the name serves as the description until a stored one is found, and
// the timestamp keeps its default for a saved game that does not exist yet. Such a game still
// opens with Success and then reads as no bytes, so a first start needs no special case.
SavedGameRequestStatus GameServicesDesktop::DoOpen(const std::string& filename, SavedGameMetadata& out) {
    if (auto s = CheckAccess("open"); s != SavedGameRequestStatus::Success) return s;
    if (!IsValidSaveName(filename)) {
        Log::Warning("Refused a saved game name that is not letters, digits, '_' or '-': \"" + filename + "\"");
        return SavedGameRequestStatus::BadInputError;
    }
    out.filename = filename;
    out.description = filename;
    out.isOpen = true;
    if (m_dataDir.empty()) {
        // Uses find and not operator[], so opening an unknown name adds no entry to the map.
        if (auto it = m_memorySaves.find(filename); it != m_memorySaves.end()) {
            if (!it->second.description.empty()) out.description = it->second.description;
            out.lastModifiedTimestamp = it->second.modified;
        }
        return SavedGameRequestStatus::Success;
    }
    std::error_code ec;
    fs::create_directories(cloudDirectory(), ec);
    // The result of create_directories is not examined because this check decides by what is
    // really there. symlink_status does not follow links, so a link to a folder counts as a link
    // and is refused.
    if (fs::symlink_status(cloudDirectory(), ec).type() != fs::file_type::directory) {
        Log::Error("Cannot use the saved-games folder " + cloudDirectory().string() +
                   ": it is not a folder (a symbolic link is refused)");
        return SavedGameRequestStatus::InternalError;
    }
    // Has to run before the write time is read: it may move another version over the main file,
    // and that version brings its own write time along.
    ResolveConflicts(filename);
    fs::path file = cloudDirectory() / (filename + SAVE_EXTENSION);
    // A missing file only sets ec, which leaves the timestamp at its default; it is not an error.
    if (auto t = fs::last_write_time(file, ec); !ec) out.lastModifiedTimestamp = ToSystemTime(t);
    std::vector<std::uint8_t> description;
    std::string why;
    fs::path descFile = cloudDirectory() / (filename + ".desc");
    // The description is optional. If it is missing, empty or unreadable, the name stays in its
    // place and the open still succeeds.
    switch (ReadDataFile(descFile.string(), description, MAX_DESCRIPTION_BYTES, &why)) {
    case FileReadResult::Ok:
        if (!description.empty()) out.description.assign(description.begin(), description.end());
        break;
    case FileReadResult::Missing: break;
    default: Log::Warning("Ignoring the saved game description " + descFile.string() + ": " + why);
    }
    return SavedGameRequestStatus::Success;
}

// Gathers the "<name>.<tag>.sav" files, finds the newest among them and the main file, moves it to
// the main name and then deletes the other versions. If the move fails it returns before the
// deletion, so no version is removed until the winner is in place.
void GameServicesDesktop::ResolveConflicts(const std::string& name) {
    const fs::path dir = cloudDirectory();
    const fs::path main = dir / (name + SAVE_EXTENSION);
    const std::string prefix = name + ".";
    std::error_code ec;
    std::vector<fs::path> versions;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string f = it->path().filename().string();
        // For "slot" the prefix "slot." has 5 characters and the extension 4, so a version needs
        // more than 9: "slot.sav" with 8 is the main file and stays out, "slot.b.sav" with 10 is
        // taken. Folders and links with such a name are left alone.
        bool conflict = f.size() > prefix.size() + std::strlen(SAVE_EXTENSION) && f.starts_with(prefix) &&
                        f.ends_with(SAVE_EXTENSION) && it->symlink_status(ec).type() == fs::file_type::regular;
        if (conflict) versions.push_back(it->path());
    }
    if (versions.empty()) return;

    fs::path newest = main;
    auto newestTime = fs::last_write_time(main, ec);
    // Without a main file the earliest possible time lets the versions win. The comparison below
    // is strict, so on equal times the main file stays: with main at 10:00 and versions at 9:00
    // and 10:00, main is kept.
    if (ec) newestTime = fs::file_time_type::min();
    for (auto& v : versions) {
        auto t = fs::last_write_time(v, ec);
        if (!ec && t > newestTime) newest = v, newestTime = t;
    }
    // The rename replaces an existing main file, so the losing main content needs no separate
    // removal.
    if (newest != main) fs::rename(newest, main, ec);
    if (ec) {
        Log::Error("Cannot resolve the conflict of saved game " + name + ": " + ec.message());
        return;
    }
    // The winner is skipped because its old path is gone after the rename. If the main file won,
    // all the versions are removed.
    for (auto& v : versions)
        if (v != newest) fs::remove(v, ec);
    Log::Info("Saved game " + name + " had " + std::to_string(versions.size()) +
              " conflicting version(s); kept the most recent: " + newest.filename().string());
}

void GameServicesDesktop::ReadBinaryData(const SavedGameMetadata& metadata, ReadCallback callback) {
    m_queue.Post([this, metadata, callback = std::move(callback)] {
        std::vector<std::uint8_t> bytes;
        SavedGameRequestStatus status = DoRead(metadata, bytes);
        Debug("read " + metadata.filename + ": " + SavedGameRequestStatusName(status) + ", " +
              std::to_string(bytes.size()) + " bytes");
        if (callback) callback(status, bytes);
    });
}

SavedGameRequestStatus GameServicesDesktop::DoRead(const SavedGameMetadata& metadata, std::vector<std::uint8_t>& out) {
    if (auto s = CheckAccess("read"); s != SavedGameRequestStatus::Success) return s;
    // Nothing here records which names were opened, so the metadata that the caller hands back is
    // the only evidence; its name is checked again before it becomes part of a path.
    if (!metadata.isOpen || !IsValidSaveName(metadata.filename)) return SavedGameRequestStatus::BadInputError;
    if (m_dataDir.empty()) {
        if (auto it = m_memorySaves.find(metadata.filename); it != m_memorySaves.end()) out = it->second.bytes;
        return SavedGameRequestStatus::Success;
    }
    fs::path file = cloudDirectory() / (metadata.filename + SAVE_EXTENSION);
    std::string why;
    FileReadResult result = ReadDataFile(file.string(), out, MAX_SAVED_GAME_BYTES, &why);
    // Missing counts as success with no bytes, matching DoOpen, which also accepts a saved game
    // that was never committed.
    if (result == FileReadResult::Ok || result == FileReadResult::Missing) return SavedGameRequestStatus::Success;
    Log::Error("Cannot read saved game " + file.string() + ": " + why);
    return SavedGameRequestStatus::InternalError;
}

void GameServicesDesktop::CommitUpdate(const SavedGameMetadata& metadata, const SavedGameMetadataUpdate& update,
                                       std::vector<std::uint8_t> data, CommitCallback callback) {
    m_queue.Post([this, metadata, update, data = std::move(data), callback = std::move(callback)] {
        SavedGameMetadata result;
        SavedGameRequestStatus status = DoCommit(metadata, update, data, result);
        Debug("commit " + metadata.filename + ": " + SavedGameRequestStatusName(status));
        if (callback) callback(status, result);
    });
}

// The metadata it gives back is closed, so the caller must open the saved game again before the
// next read or commit with it. Content is written before the description: if only the second write
// fails, the answer is InternalError although the new content is already on disk.
SavedGameRequestStatus GameServicesDesktop::DoCommit(const SavedGameMetadata& metadata,
                                                     const SavedGameMetadataUpdate& update,
                                                     const std::vector<std::uint8_t>& data, SavedGameMetadata& out) {
    if (auto s = CheckAccess("commit"); s != SavedGameRequestStatus::Success) return s;
    if (!metadata.isOpen || !IsValidSaveName(metadata.filename)) return SavedGameRequestStatus::BadInputError;
    out = metadata;
    out.isOpen = false;
    // This is the clock at the commit. In file mode a later open reports the file's own write
    // time, which can differ slightly.
    out.lastModifiedTimestamp = std::chrono::system_clock::now();
    if (update.description) out.description = *update.description;
    if (m_dataDir.empty()) {
        auto& save = m_memorySaves[metadata.filename];
        save.bytes = data;
        save.modified = out.lastModifiedTimestamp;
        // Without a new description the earlier one stays, as in file mode, where the ".desc" file
        // is then not touched.
        if (update.description) save.description = *update.description;
        return SavedGameRequestStatus::Success;
    }
    fs::path dir = cloudDirectory();
    if (!WriteDataFileAtomically(dir / (metadata.filename + SAVE_EXTENSION), data.data(), data.size(), "saved game"))
        return SavedGameRequestStatus::InternalError;
    if (update.description &&
        !WriteDataFileAtomically(dir / (metadata.filename + ".desc"), update.description->data(),
                             update.description->size(), "saved game description"))
        return SavedGameRequestStatus::InternalError;
    // Reached once per commit, after both writes have succeeded; the failure paths return before
    // it.
    PersistentFilesCommitted();
    return SavedGameRequestStatus::Success;
}

// Opens the database on first need and keeps the connection for later jobs. A failure leaves
// m_board null, so the next leaderboard job tries again from the start.
bool GameServicesDesktop::OpenLeaderboards() {
    if (m_board) return true;
    // Absolute, so a folder named like "file:..." is never taken for a URI.
    std::string path = m_dataDir.empty() ? ":memory:" : fs::absolute(m_dataDir / LEADERBOARD_FILE).string();
    if (!m_dataDir.empty()) {
        std::error_code ec;
        fs::create_directories(m_dataDir, ec);
        // As for the preference store: SQLite would follow a link planted here, or wait on a FIFO.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            auto type = fs::symlink_status(path + suffix, ec).type();
            // The empty suffix checks the database itself, the others the files SQLite keeps
            // beside it. A file that does not exist is fine, as SQLite creates it.
            if (type != fs::file_type::not_found && type != fs::file_type::regular && type != fs::file_type::none) {
                Log::Error("Cannot open the leaderboards " + path + suffix + ": not a regular file (a link is refused)");
                return false;
            }
        }
    }
    int rc = sqlite3_open_v2(path.c_str(), &m_board, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // The primary key over leaderboard and player allows one row per pair, and the ON CONFLICT
    // clause in ReportScore needs exactly this key to work.
    const char* schema = "PRAGMA journal_mode=WAL;"
                         "CREATE TABLE IF NOT EXISTS scores(leaderboard TEXT NOT NULL, player TEXT NOT NULL,"
                         " score INTEGER NOT NULL, updated INTEGER NOT NULL, PRIMARY KEY(leaderboard, player));";
    if (rc == SQLITE_OK) {
        // Lets a statement wait up to 2000 ms for another connection's lock before it fails as
        // busy. It is set before the schema runs, since that is the first statement that may need
        // the lock.
        sqlite3_busy_timeout(m_board, 2000);
        rc = sqlite3_exec(m_board, schema, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        Log::Error("Cannot open the leaderboards " + path + ": " + (m_board ? sqlite3_errmsg(m_board) : "out of memory"));
        // SQLite normally hands out a connection even when the open fails, and it must still be
        // closed. The error message belongs to it and is therefore read first; closing null does
        // nothing.
        sqlite3_close(m_board);
        m_board = nullptr;
        return false;
    }
    return true;
}

void GameServicesDesktop::ReportScore(long long score, const std::string& leaderboardId, ReportCallback callback) {
    m_queue.Post([this, score, leaderboardId, callback = std::move(callback)] {
        bool ok = false;
        if (!m_authenticated) {
            Debug("report score to " + leaderboardId + ": not signed in");
        } else if (OpenLeaderboards()) {
            // Keeps the player's best: a lower score does not replace a higher one.
            const char* sql = "INSERT INTO scores(leaderboard, player, score, updated) VALUES(?1, ?2, ?3, ?4) "
                              "ON CONFLICT(leaderboard, player) DO UPDATE SET score = excluded.score, "
                              "updated = excluded.updated WHERE excluded.score > scores.score";
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(m_board, sql, -1, &s, nullptr) == SQLITE_OK) {
                auto now = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
                sqlite3_bind_text(s, 1, leaderboardId.c_str(), int(leaderboardId.size()), SQLITE_TRANSIENT);
                // The user id is a constant that outlives the statement, so SQLite may use it
                // without a copy. The board id above is bound as transient, which makes SQLite
                // copy it.
                sqlite3_bind_text(s, 2, kDefaultUser, -1, SQLITE_STATIC);
                sqlite3_bind_int64(s, 3, score);
                sqlite3_bind_int64(s, 4, now);
                // A score that does not beat the stored one also ends in SQLITE_DONE: with 500
                // stored, reporting 400 changes nothing and still answers true. An equal score is
                // not written either, so "updated" keeps the time the best was first reached.
                ok = sqlite3_step(s) == SQLITE_DONE;
            }
            if (!ok) Log::Error(std::string("Cannot store a leaderboard score: ") + sqlite3_errmsg(m_board));
            // Comes after sqlite3_errmsg so that the message is still that of the failed call. If
            // the prepare failed, s is null, which finalize accepts.
            sqlite3_finalize(s);
        }
        Debug("report score " + std::to_string(score) + " to " + leaderboardId + ": " + (ok ? "ok" : "failed"));
        if (callback) callback(ok);
    });
}

// Ranks are not stored but counted from the sorted rows, starting at 1. Equal scores get different
// ranks, with the one reached earlier in front.
void GameServicesDesktop::LoadScores(const std::string& leaderboardId, int maxCount, ScoresCallback callback) {
    m_queue.Post([this, leaderboardId, maxCount, callback = std::move(callback)] {
        std::vector<LeaderboardScore> scores;
        bool ok = false;
        if (m_authenticated && OpenLeaderboards()) {
            const char* sql = "SELECT player, score FROM scores WHERE leaderboard = ?1 "
                              "ORDER BY score DESC, updated ASC LIMIT ?2";
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(m_board, sql, -1, &s, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(s, 1, leaderboardId.c_str(), int(leaderboardId.size()), SQLITE_TRANSIENT);
                // SQLite reads a negative LIMIT as no limit at all, so a negative count becomes 0
                // and gives an empty list.
                sqlite3_bind_int(s, 2, maxCount < 0 ? 0 : maxCount);
                int rc;
                while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
                    const unsigned char* player = sqlite3_column_text(s, 0);
                    scores.push_back({player ? reinterpret_cast<const char*>(player) : "", sqlite3_column_int64(s, 1),
                                      int(scores.size()) + 1, {}, {}});
                }
                ok = rc == SQLITE_DONE;
            }
            if (!ok) Log::Error(std::string("Cannot read the leaderboard: ") + sqlite3_errmsg(m_board));
            sqlite3_finalize(s);
        }
        // A read that breaks off halfway must not pass on the rows collected so far.
        if (!ok) scores.clear();
        if (callback) callback(ok, scores);
    });
}

// Draws nothing itself: it raises the event and leaves the screen to its listeners.
void GameServicesDesktop::ShowLeaderboardUI(const std::string& leaderboardId) {
    m_queue.Post([this, leaderboardId] {
        if (!m_authenticated) {
            Log::Info("Leaderboard screen not shown: not signed in");
            return;
        }
        Log::Info("Leaderboard screen requested: " + leaderboardId);
        onLeaderboardUIRequested.Raise(leaderboardId);
    });
}

void GameServicesDesktop::SubmitDailyRun(const std::string& date, std::vector<std::uint8_t>, long long,
                                         DailyRunCallback callback) {
    // Neither the replay nor the claimed score is kept. The caller hears first through its
    // callback, then the event tells the other listeners.
    m_queue.Post([this, date, callback = std::move(callback)] {
        Log::Info("Daily run of " + date + " not sent: no game server is configured");
        if (callback) callback(DailyRunVerdict{});
        onDailyRunVerdict.Raise(date, DailyRunVerdict{});
    });
}

void GameServicesDesktop::LoadDailyBoard(const std::string&, int, ScoresCallback callback) {
    m_queue.Post([callback = std::move(callback)] {
        if (callback) callback(false, {});
    });
}

// The answer is the same whether or not the player is signed in, because there is no replay to
// fetch.
void GameServicesDesktop::LoadDailyReplay(const std::string&, const std::string&, ReadCallback callback) {
    m_queue.Post([callback = std::move(callback)] {
        if (callback) callback(SavedGameRequestStatus::AuthenticationError, {});
    });
}

} // namespace engine
