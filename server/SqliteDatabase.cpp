/*
 * Runs SQL on one SQLite handle and turns every failure into a DatabaseError. The constructor
 * opens the file and sets it up; Query then binds parameters, steps through the rows and hands
 * each cell back as optional text. Begin takes a mutex shared by all connections of the process
 * and holds it until Commit or Rollback gives it up, so one writer at a time reaches SQLite's own
 * lock. After a failed Commit the mutex is still held, and the caller must go on to Rollback.
 */
#include "SqliteDatabase.h"

#include <sqlite3.h>

namespace drift::server {

namespace {
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};
} // namespace

SqliteConnection::SqliteConnection(const std::string& path) {
    int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        std::string why = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        // A failed open can still leave a handle behind, and the destructor does not run when the
        // constructor throws.
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DatabaseError("cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(m_db, 10000);
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    // SQLite keeps this setting per connection, so each one has to turn it on.
    Exec("PRAGMA foreign_keys=ON");
}

SqliteConnection::~SqliteConnection() { sqlite3_close(m_db); }

void SqliteConnection::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw DatabaseError(why);
    }
}

std::vector<SqlRow> SqliteConnection::Query(const std::string& sql, const std::vector<SqlValue>& params) {
    Statement s;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &s.stmt, nullptr) != SQLITE_OK)
        throw DatabaseError(sqlite3_errmsg(m_db));
    // SQLite numbers its parameters from 1, so params[0] goes to the first question mark.
    for (size_t i = 0; i < params.size(); ++i) {
        int at = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        if (auto* n = std::get_if<std::int64_t>(&params[i]))
            rc = sqlite3_bind_int64(s.stmt, at, *n);
        else if (auto* t = std::get_if<std::string>(&params[i]))
            rc = sqlite3_bind_text(s.stmt, at, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(s.stmt, at);
        if (rc != SQLITE_OK) throw DatabaseError(sqlite3_errmsg(m_db));
    }
    std::vector<SqlRow> rows;
    for (;;) {
        int rc = sqlite3_step(s.stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throw DatabaseError(sqlite3_errmsg(m_db));
        SqlRow row;
        int n = sqlite3_column_count(s.stmt);
        for (int c = 0; c < n; ++c) {
            if (sqlite3_column_type(s.stmt, c) == SQLITE_NULL) {
                row.emplace_back();
            } else {
                // The text is fetched before its length: the fetch may convert the cell, and the
                // byte count then refers to the converted form.
                auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, c));
                row.emplace_back(std::string(text, static_cast<size_t>(sqlite3_column_bytes(s.stmt, c))));
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

namespace {
std::mutex& WriterQueue() {
    static std::mutex m;
    return m;
}
} // namespace

// Immediate, so two writers queue on the lock at the start instead of failing at commit.
void SqliteConnection::Begin() {
    // The mutex is not recursive, so a second Begin on the same thread before Commit or Rollback
    // would block forever.
    m_writing = std::unique_lock(WriterQueue());
    try {
        Exec("BEGIN IMMEDIATE");
    } catch (...) {
        m_writing.unlock();
        throw;
    }
}

void SqliteConnection::Commit() {
    try {
        Exec("COMMIT");
    } catch (...) {
        // The transaction is still open: Rollback comes next and lets the queue go.
        throw;
    }
    m_writing.unlock();
}

void SqliteConnection::Rollback() {
    if (m_writing.owns_lock()) {
        // Unlocks on the way out even when ROLLBACK throws, as otherwise every later writer would
        // wait for good.
        struct Release {
            std::unique_lock<std::mutex>& lock;
            ~Release() { lock.unlock(); }
        } release{m_writing};
        Exec("ROLLBACK");
    } else {
        Exec("ROLLBACK");
    }
}

} // namespace drift::server
