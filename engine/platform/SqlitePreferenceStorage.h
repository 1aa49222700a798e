#pragma once
#include "engine/platform/MemoryPreferenceStorage.h"

#include <filesystem>
#include <set>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// The desktop preference store: one SQLite file, "prefs.sqlite3" in the data directory, with one table
// prefs(key TEXT PRIMARY KEY, kind INTEGER, value) (kind 0 string, 1 integer, 2 float) that the sqlite3
// shell can read. Everything is loaded at open; sets change memory and mark the key; Save() writes all
// marked keys and deletions in one transaction, so a crash leaves either the old or the new values,
// never a mix. Synchronous FULL: once Save() returns, the values also survive a power cut.
//
// A file that is not a readable store (damaged, not a database, wrong table) is logged, moved aside to
// "prefs.sqlite3.corrupt.N" (the next free number; the oldest beyond five go) and replaced by an empty
// store: the player loses those preferences but the game starts, and the old file is kept for
// inspection exactly as it was found (opening checkpoints a WAL into the store, so when a WAL or a
// journal lies beside it the files are copied before any connection touches them). A value or key
// over the limits of DataLimits.h is not loaded: it is renamed to "<key>.oversized" and left on disk.
// Other failures (a directory that cannot be written, a file locked by another process, a store file
// that is a symbolic link or not a regular file) throw engine::Error from the constructor.
//
// The destructor closes the file WITHOUT saving: pending changes are dropped unless the owner called
// Save() (the application does so on quit).
class SqlitePreferenceStorage : public PreferenceStorage {
public:
    static constexpr const char* FILE_NAME = "prefs.sqlite3";
    static constexpr const char* CORRUPT_SUFFIX = ".corrupt";
    static constexpr std::size_t MAX_CORRUPT_FILES = 5;

    // Creates the directory when missing.
    explicit SqlitePreferenceStorage(const std::filesystem::path& directory);
    ~SqlitePreferenceStorage() override;
    SqlitePreferenceStorage(const SqlitePreferenceStorage&) = delete;
    SqlitePreferenceStorage& operator=(const SqlitePreferenceStorage&) = delete;

    bool HasKey(std::string_view key) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    void SetString(std::string_view key, std::string_view value) override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    void SetFloat(std::string_view key, float value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    bool Save() override;
    // Also true when some values could not be loaded (too big): what the game then misses is gone for it.
    bool StartedFromDamagedFile() const override { return m_startedFromDamagedFile; }

    const std::filesystem::path& FilePath() const { return m_path; }
    bool HasPendingChanges() const { return m_clearOnSave || !m_dirty.empty(); }

private:
    void Open();
    void OpenOrThrow();
    void Close();
    void Load();
    // Returns where the file went.
    std::filesystem::path MoveCorruptFileAside();
    void CheckFilesAreFiles() const;
    bool CopyAsFound();
    void RemoveCopyAsFound();
    std::string ReadColumnText(const char* column, long long rowid, std::size_t limit, bool& tooBig);
    sqlite3_stmt* Prepare(const char* sql);
    void Step(sqlite3_stmt* statement);
    std::string QueryText(const char* sql);
    void BindText(sqlite3_stmt* statement, int index, const std::string& text);
    void BindValue(sqlite3_stmt* statement, const PreferenceValue& value);
    void CheckBind(sqlite3_stmt* statement, int rc);
    [[noreturn]] void Fail(int rc, const std::string& sqliteMessage, const char* what) const;
    void MarkDirty(std::string_view key);

    std::filesystem::path m_path;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_begin = nullptr;
    sqlite3_stmt* m_commit = nullptr;
    sqlite3_stmt* m_rollback = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_delete = nullptr;
    sqlite3_stmt* m_deleteAll = nullptr;

    MemoryPreferenceStorage m_values;
    std::set<std::string, std::less<>> m_dirty; // keys to write, or to delete when absent from m_values
    bool m_clearOnSave = false;                 // DeleteAll() since the last Save()
    bool m_startedFromDamagedFile = false;
    bool m_haveCopyAsFound = false;
};

} // namespace engine
