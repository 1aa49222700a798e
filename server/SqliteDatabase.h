#pragma once
#include <mutex>
#include <string>

#include "Database.h"

struct sqlite3;

namespace drift::server {

// One SQLite file in WAL mode. Every connection waits for the writer lock instead of failing, and a
// commit is on disk (synchronous=FULL) before the reply that acknowledges it leaves.
class SqliteConnection : public Connection {
public:
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params = {}) override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    const char* engineName() const override { return "sqlite"; }

private:
    void Exec(const char* sql);
    sqlite3* m_db = nullptr;
    // Writers of this process queue here, in order, rather than in SQLite's busy handler, which
    // sleeps with growing pauses and lets unlucky writers wait seconds under load.
    std::unique_lock<std::mutex> m_writing;
};

} // namespace drift::server
