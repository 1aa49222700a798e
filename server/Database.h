#pragma once
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace drift::server {

// A bound parameter: NULL, an integer or a text. Values only ever reach SQL this way.
using SqlValue = std::variant<std::monostate, std::int64_t, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

// The store could not answer (disk, network, a lost connection): the request fails with 503 and the
// caller may try again; nothing half-done was committed.
struct DatabaseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One connection to the store. Statements are written once, with `?` placeholders, and run unchanged
// on both engines (the PostgreSQL side renumbers them).
class Connection {
public:
    virtual ~Connection() = default;
    virtual std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params = {}) = 0;
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // "sqlite" or "postgresql": the few statements that differ (locking) ask.
    virtual const char* engineName() const = 0;
};

// Connections handed out one per request for the length of a call.
class ConnectionPool {
public:
    using Factory = std::function<std::unique_ptr<Connection>()>;
    ConnectionPool(Factory factory, int size);

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> c) : m_pool(pool), m_connection(std::move(c)) {}
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& operator*() { return *m_connection; }
        Connection* operator->() { return m_connection.get(); }
        // A connection that failed mid-statement is not put back; a fresh one replaces it.
        void Discard() { m_discard = true; }

    private:
        ConnectionPool& m_pool;
        std::unique_ptr<Connection> m_connection;
        bool m_discard = false;
    };

    Lease Take();

private:
    friend class Lease;
    void Give(std::unique_ptr<Connection> c, bool discard);

    Factory m_factory;
    std::mutex m_mutex;
    std::condition_variable m_free;
    std::vector<std::unique_ptr<Connection>> m_idle;
    int m_size;
    int m_open = 0;
};

// Runs `body` in one transaction; any exception rolls it back and goes on up.
template <class F>
auto InTransaction(Connection& c, F&& body) {
    c.Begin();
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            c.Commit();
        } else {
            auto result = body();
            c.Commit();
            return result;
        }
    } catch (...) {
        try {
            c.Rollback();
        } catch (...) {
        }
        throw;
    }
}

} // namespace drift::server
