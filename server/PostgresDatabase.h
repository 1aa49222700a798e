#pragma once
#include <string>

#include "Database.h"

typedef struct pg_conn PGconn;

namespace drift::server {

// One libpq connection. Parameters always travel apart from the statement text (PQexecParams).
class PostgresConnection : public Connection {
public:
    explicit PostgresConnection(const std::string& uri);
    ~PostgresConnection() override;
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params = {}) override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    const char* engineName() const override { return "postgresql"; }

    // "?" placeholders as "$1", "$2"…; the statements never hold a quoted "?".
    static std::string Renumber(const std::string& sql);

private:
    PGconn* m_conn = nullptr;
};

} // namespace drift::server
