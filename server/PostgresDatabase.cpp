/*
 * Talks to PostgreSQL over one libpq connection, opened in the constructor and closed in the
 * destructor. Each statement, the transaction ones included, goes through Query, which turns the
 * parameters into text, renumbers the placeholders and copies the result into rows before
 * releasing it. Failures surface as DatabaseError.
 */
#include "PostgresDatabase.h"

#include <libpq-fe.h>

namespace drift::server {

PostgresConnection::PostgresConnection(const std::string& uri) {
    m_conn = PQconnectdb(uri.c_str());
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        std::string why = m_conn ? PQerrorMessage(m_conn) : "out of memory";
        PQfinish(m_conn);
        m_conn = nullptr;
        throw DatabaseError("cannot connect to PostgreSQL: " + why);
    }
    Query("SET client_min_messages TO warning");
}

PostgresConnection::~PostgresConnection() { PQfinish(m_conn); }

std::string PostgresConnection::Renumber(const std::string& sql) {
    std::string out;
    int n = 0;
    for (char c : sql) {
        // For example "a = ? AND b = ?" becomes "a = $1 AND b = $2".
        if (c == '?')
            out += "$" + std::to_string(++n);
        else
            out += c;
    }
    return out;
}

std::vector<SqlRow> PostgresConnection::Query(const std::string& sql, const std::vector<SqlValue>& params) {
    // Sized once and never grown, since values points into these strings until PQexecParams
    // returns. A parameter that is neither number nor text keeps its nullptr, which libpq sends as
    // NULL.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (size_t i = 0; i < params.size(); ++i) {
        if (auto* n = std::get_if<std::int64_t>(&params[i])) {
            texts[i] = std::to_string(*n);
            values[i] = texts[i].c_str();
        } else if (auto* t = std::get_if<std::string>(&params[i])) {
            values[i] = t->c_str();
        }
    }
    PGresult* r = PQexecParams(m_conn, Renumber(sql).c_str(), static_cast<int>(params.size()), nullptr,
                               values.data(), nullptr, nullptr, 0);
    auto status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string why = PQresultErrorMessage(r);
        PQclear(r);
        throw DatabaseError(why.empty() ? PQerrorMessage(m_conn) : why);
    }
    std::vector<SqlRow> rows;
    int count = PQntuples(r), fields = PQnfields(r);
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        SqlRow row;
        for (int f = 0; f < fields; ++f) {
            // PQgetvalue gives an empty string for NULL too, so NULL has to be asked for first.
            if (PQgetisnull(r, i, f))
                row.emplace_back();
            else
                row.emplace_back(std::string(PQgetvalue(r, i, f), static_cast<size_t>(PQgetlength(r, i, f))));
        }
        rows.push_back(std::move(row));
    }
    PQclear(r);
    return rows;
}

void PostgresConnection::Begin() { Query("BEGIN"); }
void PostgresConnection::Commit() { Query("COMMIT"); }
void PostgresConnection::Rollback() { Query("ROLLBACK"); }

} // namespace drift::server
