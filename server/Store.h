#pragma once
#include <chrono>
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
    std::string run; // daily boards: the verified run whose replay is the entry's ghost
};

// A replay waiting to be re-simulated (its bytes as hex, so both engines keep it as text).
struct VerificationJob {
    std::string id;
    std::string day;
    std::string player;
    std::string replayHex;
};

// What a verifier made of a job: verified with the score it re-simulated, or refused and why.
struct JobOutcome {
    bool verified = false;
    std::int64_t score = 0;
    std::string reason;
};

// A job as its submitter sees it: still waiting (or being verified), or done with its outcome.
struct JobState {
    std::string day;
    bool done = false;
    JobOutcome outcome;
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

    // Verification jobs: queued by the route that takes a replay, taken by verifier workers. A job
    // taken by a worker that then died is taken again once its claim is older than `staleAfter`; one
    // that was taken MAX_ATTEMPTS times without an outcome is refused.
    static constexpr int MAX_ATTEMPTS = 3;
    std::string EnqueueJob(const std::string& day, const std::string& player, const std::string& replayHex);
    // A read only, so idle workers looking for work do not queue on the writers.
    bool HasClaimableJob(std::chrono::seconds staleAfter);
    std::optional<VerificationJob> ClaimJob(const std::string& worker, std::chrono::seconds staleAfter);
    // Records the outcome, and a verified run on the day's board, in one transaction. False when the
    // job is no longer this worker's (it went stale and another took it).
    bool FinishJob(const std::string& id, const std::string& worker, const JobOutcome& outcome);
    // Gives a claimed job back untouched (its worker is stopping), for the next worker to take.
    void ReleaseJob(const std::string& id, const std::string& worker);
    // Gives back every job of a worker that ended (its process is gone), for the next worker to take
    // at once; each still counts as an attempt.
    void ReleaseJobsOf(const std::string& worker);
    // The caller's own job, none when there is no such job of that player.
    std::optional<JobState> ReadJob(const std::string& id, const std::string& player);

    // The day's board: the best verified run of each player.
    Board ReadDailyBoard(const std::string& day, int limit, const std::string& player);
    // Where `score` places on the day's board (ties share a place).
    int DailyRank(const std::string& day, std::int64_t score);
    // The replay (as hex) of a run on the day's board, none when it is not (or no longer) there.
    std::optional<std::string> DailyReplay(const std::string& day, const std::string& run);

    static std::string NowText();
    static std::string TimeText(std::chrono::system_clock::time_point t);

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
