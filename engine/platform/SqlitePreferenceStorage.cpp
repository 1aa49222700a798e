/*
 * Keeps preferences in memory and mirrors them to an SQLite table. The constructor opens and
 * checks the file, loads its rows into m_values and prepares the statements Save() reuses. Getters
 * then read memory, while setters and deletions also record what changed in m_dirty or
 * m_clearOnSave. Save() replays that record in one transaction and forgets it only after the
 * commit. SQLite failures travel as SqliteFailure; Open() turns those that blame the file into
 * UnreadableStore, which makes the constructor move the file aside and open a new one.
 */
#include "engine/platform/SqlitePreferenceStorage.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/PersistentFiles.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <sqlite3.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace engine {

namespace {

// These numbers are stored in the kind column, so changing one would make existing rows load as
// another type or be ignored.
enum Kind : int { KIND_STRING = 0, KIND_INT = 1, KIND_FLOAT = 2 };

// Another program (the sqlite3 shell) may hold the write lock for a moment.
constexpr int BUSY_TIMEOUT_MS = 1000;

// Raised while opening when the file is not a usable store; it never leaves this file, the constructor
// turns it into moving the file aside.
struct UnreadableStore {
    std::string reason;
};

// What the store throws for an SQLite failure; the code decides whether the file is to blame.
struct SqliteFailure : Error {
    SqliteFailure(const std::string& message, int code, std::string sqlite)
        : Error(message), rc(code), sqliteMessage(std::move(sqlite)) {}
    int rc;
    std::string sqliteMessage;
};

bool IsCorruption(int rc) {
    // Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779,
    // and 779 & 0xff is 11, SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string ErrorText(sqlite3* db, int rc) {
    // Opening can leave no handle when memory runs out; the text then comes from the code alone.
    // With a handle, the message describes its latest call, so callers copy it before they
    // finalize or reset a statement.
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

void RemoveIfPresent(const fs::path& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

fs::path WithSuffix(const fs::path& path, const char* suffix) {
    return fs::path(path.string() + suffix);
}

} // namespace

SqlitePreferenceStorage::SqlitePreferenceStorage(const fs::path& directory) : m_path(directory / FILE_NAME) {
    std::error_code ec;
    fs::create_directories(directory, ec);
    if (ec) {
        throw Error(
            fmt::format("Preferences: cannot create the directory {}: {}", directory.string(), ec.message()));
    }
    try {
        Open();
    } catch (const UnreadableStore& unreadable) {
        // The handle is closed before the file is renamed, and rows that Load() had already read
        // are dropped so the new store starts empty.
        Close();
        m_values.DeleteAll();
        fs::path aside = MoveCorruptFileAside();
        m_startedFromDamagedFile = true;
        Log::Error(fmt::format("Preferences: {} is unreadable ({}); moved it to {} and started empty",
                               m_path.string(), unreadable.reason, aside.string()));
        OpenOrThrow();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the handle and statements are
        // released here.
        Close();
        throw;
    }
}

SqlitePreferenceStorage::~SqlitePreferenceStorage() {
    Close();
}

void SqlitePreferenceStorage::OpenOrThrow() {
    try {
        Open();
    } catch (const UnreadableStore& unreadable) {
        Close();
        throw Error(fmt::format("Preferences: cannot create {}: {}", m_path.string(), unreadable.reason));
    } catch (...) {
        Close();
        throw;
    }
}

void SqlitePreferenceStorage::Open() {
    int rc = sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = ErrorText(m_db, rc);
        if (IsCorruption(rc)) throw UnreadableStore{message};
        throw Error(fmt::format("Preferences: cannot open {}: {}", m_path.string(), message));
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, BUSY_TIMEOUT_MS);

    // Everything that can find the file unreadable runs before anything writes to it, so a file moved
    // aside is the file as it was found.
    bool schemaPhase = false;
    try {
        // Damage in the key index would only show at a later Save(), too late to start over.
        std::string verdict = QueryText("PRAGMA quick_check(1)");
        if (verdict != "ok") {
            std::replace(verdict.begin(), verdict.end(), '\n', ' ');
            throw UnreadableStore{verdict};
        }

        // From here an SQL error means the file holds something else under the name prefs.
        schemaPhase = true;
        // An existing prefs table is left as it is; columns that do not fit then surface as
        // SQLITE_ERROR in Load() or in the statements prepared below.
        QueryText("CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER, value)");
        Load();
        m_upsert = Prepare("INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                           "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
        m_delete = Prepare("DELETE FROM prefs WHERE key = ?1");
        m_deleteAll = Prepare("DELETE FROM prefs");
        schemaPhase = false;

        std::string mode = QueryText("PRAGMA journal_mode=WAL");
        // A rollback journal is as atomic, only slower; keep going.
        if (mode != "wal") {
            Log::Warning(fmt::format("Preferences: {} runs in journal mode {}", m_path.string(), mode));
        }
        QueryText("PRAGMA synchronous=FULL");
        // IMMEDIATE takes the write lock at BEGIN, so a competing writer makes Save() fail before
        // it has changed anything, not halfway through.
        m_begin = Prepare("BEGIN IMMEDIATE");
        m_commit = Prepare("COMMIT");
        m_rollback = Prepare("ROLLBACK");
    } catch (const SqliteFailure& failure) {
        // Busy, read-only, I/O and the like are not the file's fault: never move a good file aside.
        if (IsCorruption(failure.rc) || (schemaPhase && (failure.rc & 0xff) == SQLITE_ERROR)) {
            // A prefs table with no kind column, for example, gives SQLITE_ERROR from the SELECT
            // in Load() and ends here, while SQLITE_BUSY at the same step is rethrown.
            throw UnreadableStore{failure.sqliteMessage};
        }
        throw;
    }
}

// Returns the first column of the first row, or an empty string when there is no row or the value
// is NULL. A single step also completes a statement without rows, such as CREATE TABLE.
std::string SqlitePreferenceStorage::QueryText(const char* sql) {
    sqlite3_stmt* statement = Prepare(sql);
    int rc = sqlite3_step(statement);
    std::string result;
    if (rc == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL) {
        result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    std::string message = ErrorText(m_db, rc);
    sqlite3_finalize(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(rc, message, "cannot open");
    return result;
}

void SqlitePreferenceStorage::Fail(int rc, const std::string& sqliteMessage, const char* what) const {
    throw SqliteFailure(fmt::format("Preferences: {} {}: {}", what, m_path.string(), sqliteMessage), rc,
                        sqliteMessage);
}

// Fills m_values directly, without MarkDirty(), so what was just read does not count as a pending
// change. A number's storage type must fit its kind; a string row accepts anything but NULL, since
// SQLite can convert it to text.
void SqlitePreferenceStorage::Load() {
    sqlite3_stmt* select = Prepare("SELECT key, kind, value FROM prefs");
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        if (sqlite3_column_type(select, 0) == SQLITE_NULL) continue;
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        // The byte count keeps keys that contain zero bytes whole. It is read after the text,
        // because fetching the text may convert the value and change its length.
        std::string key(keyText, size_t(sqlite3_column_bytes(select, 0)));
        sqlite3_int64 kind = sqlite3_column_int64(select, 1);
        int type = sqlite3_column_type(select, 2);
        bool ok = true;
        if (kind == KIND_STRING && type != SQLITE_NULL) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
            m_values.Set(key, std::string(text, size_t(sqlite3_column_bytes(select, 2))));
        } else if (kind == KIND_INT && type == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(select, 2);
            // The column holds 64-bit integers; 3000000000, for one, is above a 32-bit int's
            // 2147483647, so it is reported and skipped rather than truncated.
            ok = v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
            if (ok) m_values.Set(key, int(v));
        } else if (kind == KIND_FLOAT && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            m_values.Set(key, float(sqlite3_column_double(select, 2)));
        } else if (kind == KIND_FLOAT && type == SQLITE_NULL) {
            // SQLite stores a bound NaN as NULL.
            m_values.Set(key, std::numeric_limits<float>::quiet_NaN());
        } else {
            ok = false;
        }
        // Only a hand-edited file gets here; the row stays on disk until the key is set again.
        if (!ok)
            Log::Warning(fmt::format("Preferences: ignoring the unreadable value of '{}' in {}", key,
                                     m_path.string()));
    }
    std::string message = ErrorText(m_db, rc);
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) Fail(rc, message, "cannot read");
}

// Works on a half-opened store and may run more than once: finalizing a null statement does
// nothing, and the pointers are nulled afterwards. Statements go first because they belong to the
// connection.
void SqlitePreferenceStorage::Close() {
    for (sqlite3_stmt** s : {&m_begin, &m_commit, &m_rollback, &m_upsert, &m_delete, &m_deleteAll}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
}

fs::path SqlitePreferenceStorage::MoveCorruptFileAside() {
    // "prefs.sqlite3.corrupt.N": each damaged file gets the next number, so none replaces another;
    // beyond MAX_CORRUPT_FILES the oldest go.
    const std::string stem = m_path.filename().string() + CORRUPT_SUFFIX + ".";
    std::vector<unsigned long> taken;
    std::error_code ec;
    for (fs::directory_iterator it(m_path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind(stem, 0) != 0) continue;
        std::string digits = name.substr(stem.size());
        // Skips names such as prefs.sqlite3.corrupt.3-wal, the log of a numbered file. The limit
        // of nine digits keeps stoul in range: 999999999 fits a 32-bit unsigned long.
        if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        taken.push_back(std::stoul(digits));
    }
    std::sort(taken.begin(), taken.end());
    auto numbered = [&](unsigned long n) {
        return WithSuffix(m_path, (std::string(CORRUPT_SUFFIX) + "." + std::to_string(n)).c_str());
    };
    // Makes room for the new file within the limit. With 1 to 5 taken, 5 - 0 >= 5 removes number
    // 1, then 5 - 1 = 4 ends the loop, and the new file becomes number 6.
    for (std::size_t i = 0; taken.size() - i >= MAX_CORRUPT_FILES; ++i) {
        fs::path old = numbered(taken[i]);
        RemoveIfPresent(old);
        RemoveIfPresent(WithSuffix(old, "-wal"));
    }
    fs::path aside = numbered(taken.empty() ? 1 : taken.back() + 1);
    fs::rename(m_path, aside, ec);
    if (ec) {
        throw Error(fmt::format("Preferences: cannot move the unreadable {} aside: {}", m_path.string(),
                                ec.message()));
    }
    // The log belongs to the damaged file and may hold its latest saves: it goes along, so the sqlite3
    // shell sees the pair as it was found.
    fs::path wal = WithSuffix(m_path, "-wal");
    fs::path asideWal = WithSuffix(aside, "-wal");
    if (fs::exists(wal, ec)) {
        fs::rename(wal, asideWal, ec);
        // A log left under the old name would sit beside the new database, so it is deleted when
        // it cannot be moved.
        if (ec) RemoveIfPresent(wal);
    } else {
        RemoveIfPresent(asideWal);
    }
    RemoveIfPresent(WithSuffix(m_path, "-shm"));
    return aside;
}

sqlite3_stmt* SqlitePreferenceStorage::Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = ErrorText(m_db, rc);
        sqlite3_finalize(statement);
        Fail(rc, message, "cannot use");
    }
    return statement;
}

// Resets and unbinds before any throw, so the statement is ready for the next key or the next
// Save() even after a failure. The bindings must go because BindText() lends SQLite memory it does
// not own.
void SqlitePreferenceStorage::Step(sqlite3_stmt* statement) {
    int rc = sqlite3_step(statement);
    bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
    std::string message = ok ? std::string() : ErrorText(m_db, rc);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (!ok) Fail(rc, message, "cannot write");
}

void SqlitePreferenceStorage::BindText(sqlite3_stmt* statement, int index, const std::string& text) {
    if (text.size() > size_t(std::numeric_limits<int>::max())) CheckBind(statement, SQLITE_TOOBIG);
    // SQLITE_STATIC makes SQLite borrow the text without copying, so it must outlive the step; in
    // Save() the keys live in m_dirty and the values come from m_values, and neither changes
    // meanwhile.
    CheckBind(statement, sqlite3_bind_text(statement, index, text.data(), int(text.size()), SQLITE_STATIC));
}

void SqlitePreferenceStorage::BindValue(sqlite3_stmt* statement, const PreferenceValue& value) {
    if (const std::string* text = std::get_if<std::string>(&value)) {
        CheckBind(statement, sqlite3_bind_int(statement, 2, KIND_STRING));
        BindText(statement, 3, *text);
    } else if (const int* number = std::get_if<int>(&value)) {
        CheckBind(statement, sqlite3_bind_int(statement, 2, KIND_INT));
        CheckBind(statement, sqlite3_bind_int(statement, 3, *number));
    } else {
        float f = std::get<float>(value);
        CheckBind(statement, sqlite3_bind_int(statement, 2, KIND_FLOAT));
        CheckBind(statement, std::isnan(f) ? sqlite3_bind_null(statement, 3)
                                           : sqlite3_bind_double(statement, 3, double(f)));
    }
}

void SqlitePreferenceStorage::CheckBind(sqlite3_stmt* statement, int rc) {
    if (rc == SQLITE_OK) return;
    sqlite3_clear_bindings(statement);
    Fail(rc, sqlite3_errstr(rc), "cannot write");
}

void SqlitePreferenceStorage::MarkDirty(std::string_view key) {
    if (m_dirty.find(key) == m_dirty.end()) m_dirty.emplace(key);
}

// Returns true even with nothing to do; SQLite failures come as exceptions, and the marks then
// stay so a later Save() can try again.
bool SqlitePreferenceStorage::Save() {
    if (!HasPendingChanges()) return true;
    try {
        Step(m_begin);
        // Emptying the table comes first, so keys set after DeleteAll() survive the same
        // transaction.
        if (m_clearOnSave) Step(m_deleteAll);
        for (const std::string& key : m_dirty) {
            const PreferenceValue* value = m_values.Find(key);
            sqlite3_stmt* s = value ? m_upsert : m_delete;
            // Bound, never spliced into the SQL: keys and values are arbitrary text.
            BindText(s, 1, key);
            if (value) BindValue(s, *value);
            Step(s);
        }
        Step(m_commit);
    } catch (...) {
        // BEGIN may have failed, or SQLite may have rolled back by itself, for example on a full
        // disk; autocommit is then on and a ROLLBACK would be an error.
        if (!sqlite3_get_autocommit(m_db)) {
            // Stepped directly, because Step() could throw and replace the error being reported.
            sqlite3_step(m_rollback);
            sqlite3_reset(m_rollback);
        }
        throw;
    }
    m_dirty.clear();
    m_clearOnSave = false;
    PersistentFilesCommitted();
    return true;
}

bool SqlitePreferenceStorage::HasKey(std::string_view key) const {
    return m_values.HasKey(key);
}

std::string SqlitePreferenceStorage::GetString(std::string_view key, std::string_view defaultValue) const {
    return m_values.GetString(key, defaultValue);
}

void SqlitePreferenceStorage::SetString(std::string_view key, std::string_view value) {
    m_values.SetString(key, value);
    MarkDirty(key);
}

int SqlitePreferenceStorage::GetInt(std::string_view key, int defaultValue) const {
    return m_values.GetInt(key, defaultValue);
}

void SqlitePreferenceStorage::SetInt(std::string_view key, int value) {
    m_values.SetInt(key, value);
    MarkDirty(key);
}

float SqlitePreferenceStorage::GetFloat(std::string_view key, float defaultValue) const {
    return m_values.GetFloat(key, defaultValue);
}

void SqlitePreferenceStorage::SetFloat(std::string_view key, float value) {
    m_values.SetFloat(key, value);
    MarkDirty(key);
}

void SqlitePreferenceStorage::DeleteKey(std::string_view key) {
    // Marked even when absent here: a row that could not be read at open is still on disk.
    m_values.DeleteKey(key);
    MarkDirty(key);
}

void SqlitePreferenceStorage::DeleteAll() {
    m_values.DeleteAll();
    // Earlier marks are void once the whole table is to be emptied; keys set later are marked
    // again.
    m_dirty.clear();
    m_clearOnSave = true;
}

} // namespace engine
