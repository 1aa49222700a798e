#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Database.h"
#include "WriteBatcher.h"

namespace drift::server {

struct Player {
    std::string id;
    std::optional<std::string> name;
};

struct SaveMeta {
    std::int64_t version = 0;
    std::string modified; // UTC, ISO 8601 with milliseconds
};

struct Save {
    SaveMeta meta;
    std::string data;
};

// A commit either lands (the new metadata) or names a version that is no longer the current one (the
// current metadata, none when the saved game was deleted or never existed).
struct CommitResult {
    bool committed = false;
    std::optional<SaveMeta> meta;
};

struct BoardEntry {
    int rank = 0;
    std::string player;
    std::optional<std::string> name;
    std::int64_t score = 0;
};

struct Board {
    std::vector<BoardEntry> top;
    std::optional<BoardEntry> own;
};

// Everything the routes keep, over either engine, in the SQL both understand.
class Store {
public:
    explicit Store(ConnectionPool& pool) : m_pool(pool) {}
    ~Store();

    // SQLite: writes from then on go through one writer that commits them in groups.
    void BatchWrites(std::unique_ptr<Connection> writer);

    // Brings the schema up to the newest numbered migration; several servers may start at once.
    void Migrate();
    // Throws DatabaseError when the store does not answer.
    void Ping();

    std::string CreatePlayer(const std::string& tokenHash);
    std::optional<Player> PlayerForToken(const std::string& tokenHash);
    void SetName(const std::string& player, const std::string& name);

    std::optional<Save> GetSave(const std::string& player, const std::string& name);
    CommitResult PutSave(const std::string& player, const std::string& name, std::optional<std::int64_t> base,
                         const std::string& data);

    // Keeps the player's best; answers the best and its rank.
    BoardEntry ReportScore(const std::string& board, const std::string& player, std::int64_t score);
    Board ReadBoard(const std::string& board, int limit, const std::string& player);

    static std::string NowText();

private:
    template <class F>
    auto WithConnection(F&& body);
    // Runs `body(connection)` as one transaction (a savepoint of a batch when writes are batched).
    template <class F>
    auto Write(F&& body);

    ConnectionPool& m_pool;
    std::unique_ptr<WriteBatcher> m_batcher;
};

} // namespace drift::server
