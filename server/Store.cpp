/*
 * Keeps players, saved games, score boards and the queue of replay verification jobs in SQL. Reads
 * borrow a pooled connection through WithConnection; changes go through Write, which makes each
 * body one transaction, either on a pooled connection or through the batcher once BatchWrites has
 * installed one. Migrate has to run first, since the other queries count on its tables. A job
 * moves from waiting to running to done, and a verified one is copied to the daily board in the
 * same transaction that closes it. Times are stored as fixed-width UTC text, so the SQL can
 * compare and sort them as strings.
 */
#include "Store.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include <nlohmann/json.hpp>

#include "Migrations.h"
#include "Secrets.h"

namespace drift::server {

namespace {
// Cells arrive as text on either engine: "42" gives 42 and a null cell gives 0. Text that does not
// start with a number makes stoll throw.
std::int64_t ToInt(const std::optional<std::string>& cell) { return cell ? std::stoll(*cell) : 0; }
} // namespace

template <class F>
auto Store::WithConnection(F&& body) {
    auto lease = m_pool.Take();
    try {
        return body(*lease);
    } catch (const DatabaseError&) {
        lease.Discard(); // a broken connection must not serve the next request
        throw;
    }
}

// The body must do all its work on the connection it is given. Calling another Store method from
// inside it would use a different connection, outside this transaction.
template <class F>
auto Store::Write(F&& body) {
    if (m_batcher) return m_batcher->Run(body);
    return WithConnection([&](Connection& c) { return InTransaction(c, [&] { return body(c); }); });
}

Store::~Store() = default;

void Store::BatchWrites(std::unique_ptr<Connection> writer) { m_batcher = std::make_unique<WriteBatcher>(std::move(writer)); }

std::string Store::NowText() { return TimeText(std::chrono::system_clock::now()); }

std::string Store::TimeText(std::chrono::system_clock::time_point now) {
    using namespace std::chrono;
    // The part below a second: 1700000000123 ms since the epoch leaves 123.
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    // Zero padding keeps every field at a fixed width, so text order is time order. The
    // stale-claim test and the ORDER BY on created and reached depend on that.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return text;
}

void Store::Migrate() {
    WithConnection([](Connection& c) {
        bool postgres = std::string(c.engineName()) == "postgresql";
        // The version table gets a transaction of its own before the loop, because each step
        // begins by reading it.
        InTransaction(c, [&] {
            // Two servers creating the table at once would clash in PostgreSQL's catalogue.
            if (postgres) c.Query("SELECT pg_advisory_xact_lock(25001)");
            c.Query("CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, applied TEXT NOT NULL)");
        });
        // One transaction per step: when a step fails, the ones before it stay applied and
        // recorded, and the next start resumes at the failed one.
        for (const auto& step : Migrations()) {
            InTransaction(c, [&] {
                // Servers starting together take turns; SQLite's BEGIN IMMEDIATE already does.
                if (postgres) c.Query("SELECT pg_advisory_xact_lock(25001)");
                // Asked only once the lock is held, so a server that waited sees what the other
                // one recorded. The return leaves this step's lambda, not the loop.
                if (!c.Query("SELECT version FROM schema_migrations WHERE version = ?", {std::int64_t{step.version}})
                         .empty())
                    return;
                for (const char* sql : step.statements) c.Query(sql);
                // Recorded in the same transaction as the statements, so a step can't be applied
                // without its version being noted, or the other way round.
                c.Query("INSERT INTO schema_migrations (version, applied) VALUES (?, ?)",
                        {std::int64_t{step.version}, NowText()});
            });
        }
        return 0;
    });
}

void Store::Ping() {
    WithConnection([](Connection& c) { return c.Query("SELECT 1").size(); });
}

std::string Store::CreatePlayer(const std::string& tokenHash) {
    std::string id = RandomHex(8);
    Write([&](Connection& c) {
        c.Query("INSERT INTO players (id, token_hash, created) VALUES (?, ?, ?)", {id, tokenHash, NowText()});
        return 0;
    });
    return id;
}

// The lookup is by the stored hash, so the caller must hash the token the same way as for
// CreatePlayer. The name may be null and is passed on as an empty optional.
std::optional<Player> Store::PlayerForToken(const std::string& tokenHash) {
    return WithConnection([&](Connection& c) -> std::optional<Player> {
        auto rows = c.Query("SELECT id, name FROM players WHERE token_hash = ?", {tokenHash});
        if (rows.empty()) return std::nullopt;
        return Player{*rows[0][0], rows[0][1]};
    });
}

// An unknown player matches no row, and the call then returns without an error.
void Store::SetName(const std::string& player, const std::string& name) {
    Write([&](Connection& c) { return c.Query("UPDATE players SET name = ? WHERE id = ?", {name, player}).size(); });
}

std::optional<Save> Store::GetSave(const std::string& player, const std::string& name) {
    return WithConnection([&](Connection& c) -> std::optional<Save> {
        auto rows = c.Query("SELECT version, modified, data FROM saves WHERE player = ? AND name = ?", {player, name});
        if (rows.empty()) return std::nullopt;
        return Save{{ToInt(rows[0][0]), *rows[0][1]}, *rows[0][2]};
    });
}

// Without a base the save is created at version 1; with one it replaces exactly that version. If
// the row is at 4, a commit on base 4 stores version 5 and returns it; a second commit on base 4
// matches nothing and gets committed = false with version 5 as the current one.
CommitResult Store::PutSave(const std::string& player, const std::string& name, std::optional<std::int64_t> base,
                            const std::string& data) {
    return Write([&](Connection& c) -> CommitResult {
        {
            std::string now = NowText();
            // Compare-and-set in one statement: a concurrent commit on the same base finds the
            // version moved on and matches nothing.
            auto rows = base ? c.Query("UPDATE saves SET version = version + 1, modified = ?, data = ?"
                                       " WHERE player = ? AND name = ? AND version = ? RETURNING version, modified",
                                       {now, data, player, name, *base})
                             : c.Query("INSERT INTO saves (player, name, version, modified, data) VALUES (?, ?, 1, ?, ?)"
                                       " ON CONFLICT (player, name) DO NOTHING RETURNING version, modified",
                                       {player, name, now, data});
            // RETURNING gives a row only when the statement changed something, so an empty result
            // means the commit lost.
            if (!rows.empty()) return {true, SaveMeta{ToInt(rows[0][0]), *rows[0][1]}};
            auto current = c.Query("SELECT version, modified FROM saves WHERE player = ? AND name = ?", {player, name});
            // Reached when a base was given but there is no such save; the caller can tell this
            // from a conflict by the absent metadata.
            if (current.empty()) return {false, std::nullopt};
            return {false, SaveMeta{ToInt(current[0][0]), *current[0][1]}};
        }
    });
}

BoardEntry Store::ReportScore(const std::string& board, const std::string& player, std::int64_t score) {
    return Write([&](Connection& c) {
        {
            // The upsert writes only when the new score is strictly higher. With a best of 500, a
            // report of 450 or of another 500 leaves both the score and the time it was reached as
            // they were.
            c.Query("INSERT INTO scores (board, player, score, reached) VALUES (?, ?, ?, ?)"
                    " ON CONFLICT (board, player) DO UPDATE SET score = excluded.score, reached = excluded.reached"
                    " WHERE excluded.score > scores.score",
                    {board, player, score, NowText()});
            // Read back rather than taken from the argument, since the stored best may be higher
            // than the reported score. The join needs the player to exist in players.
            auto best = c.Query("SELECT s.score, p.name FROM scores s JOIN players p ON p.id = s.player"
                                " WHERE s.board = ? AND s.player = ?",
                                {board, player});
            BoardEntry e;
            e.player = player;
            e.score = ToInt(best[0][0]);
            e.name = best[0][1];
            // Rank is one more than the number of strictly higher scores, so ties share a place:
            // among 900, 700 and 700, both 700s are second.
            auto above = c.Query("SELECT COUNT(*) FROM scores WHERE board = ? AND score > ?", {board, e.score});
            e.rank = static_cast<int>(ToInt(above[0][0])) + 1;
            return e;
        }
    });
}

std::string Store::EnqueueJob(const std::string& day, const std::string& player, const std::string& replayHex) {
    std::string id = RandomHex(8);
    Write([&](Connection& c) {
        return c.Query("INSERT INTO verification_jobs (id, created, day, player, replay, state) VALUES (?, ?, ?, ?, ?, 'waiting')",
                       {id, NowText(), day, player, replayHex})
            .size();
    });
    return id;
}

namespace {
// Shared by HasClaimableJob and ClaimJob so that both mean the same jobs; its one parameter is the
// stale cutoff. The OR stands without parentheses, so an AND appended to it would apply to the
// second half only.
const char* kClaimable = " WHERE state = 'waiting' OR (state = 'running' AND claimed_at < ?)";

// Writes the score only for a verified run and the reason only for a refused one; ReadJob fills in
// whichever is absent.
std::string OutcomeJson(const JobOutcome& o) {
    nlohmann::json j = o.verified ? nlohmann::json{{"verified", true}, {"score", o.score}}
                                  : nlohmann::json{{"verified", false}, {"reason", o.reason}};
    return j.dump();
}
} // namespace

// True is only a hint: another worker may take the job before the caller gets to ClaimJob.
bool Store::HasClaimableJob(std::chrono::seconds staleAfter) {
    return WithConnection([&](Connection& c) {
        return !c.Query(std::string("SELECT id FROM verification_jobs") + kClaimable + " LIMIT 1",
                        {TimeText(std::chrono::system_clock::now() - staleAfter)})
                    .empty();
    });
}

std::optional<VerificationJob> Store::ClaimJob(const std::string& worker, std::chrono::seconds staleAfter) {
    return Write([&](Connection& c) -> std::optional<VerificationJob> {
        // With a staleAfter of 60 seconds at 12:00:00, a running job claimed before 11:59:00 may
        // be taken over.
        std::string staleBefore = TimeText(std::chrono::system_clock::now() - staleAfter);
        bool postgres = std::string(c.engineName()) == "postgresql";
        // Goes round again only after closing a job that has used up its attempts. That job is
        // then done and no longer matches, so each turn moves on to another one.
        for (;;) {
            // On PostgreSQL, workers skip the rows another one has locked instead of queueing behind
            // it; on SQLite the claim is a write transaction, so one claimer at a time in any process.
            std::string sql = std::string("SELECT id, day, player, replay, attempts FROM verification_jobs") +
                              kClaimable + " ORDER BY created LIMIT 1";
            if (postgres) sql += " FOR UPDATE SKIP LOCKED";
            auto rows = c.Query(sql, {staleBefore});
            if (rows.empty()) return std::nullopt;
            const std::string id = *rows[0][0];
            // The count is of earlier claims, as it is raised further down. With a maximum of 3, a
            // job is handed out at 0, 1 and 2, and closed when it is found claimable again at 3.
            if (ToInt(rows[0][4]) >= MAX_ATTEMPTS) {
                // Every worker that took it ended without an outcome: the replay itself is the fault.
                c.Query("UPDATE verification_jobs SET state = 'done', outcome = ?, replay = '' WHERE id = ?",
                        {OutcomeJson({false, 0, "the replay could not be played to its end"}), id});
                continue;
            }
            // The new claimed_at restarts the stale clock, and claimed_by is what FinishJob and
            // the release methods match against, so a worker that lost its claim can no longer
            // change the job.
            c.Query("UPDATE verification_jobs SET state = 'running', claimed_by = ?, claimed_at = ?,"
                    " attempts = attempts + 1 WHERE id = ?",
                    {worker, NowText(), id});
            return VerificationJob{id, *rows[0][1], *rows[0][2], *rows[0][3]};
        }
    });
}

// The order of the two statements matters: the second blanks the replay and ends the running
// state, both of which the first still needs. Both check the claim, so a worker whose job was
// taken over adds nothing to the board and gets false.
bool Store::FinishJob(const std::string& id, const std::string& worker, const JobOutcome& outcome) {
    return Write([&](Connection& c) {
        // A verified run goes on the board with the very bytes that were verified (read from the job
        // in this transaction), when it beats the player's best of the day; the earlier of equal ones stays.
        if (outcome.verified)
            c.Query("INSERT INTO daily_entries (day, player, run, score, reached, replay)"
                    " SELECT day, player, id, ?, ?, replay FROM verification_jobs"
                    " WHERE id = ? AND claimed_by = ? AND state = 'running'"
                    " ON CONFLICT (day, player) DO UPDATE SET run = excluded.run, score = excluded.score,"
                    " reached = excluded.reached, replay = excluded.replay WHERE excluded.score > daily_entries.score",
                    {outcome.score, NowText(), id, worker});
        // Whatever came of it, the replay leaves the queue.
        return !c.Query("UPDATE verification_jobs SET state = 'done', outcome = ?, replay = ''"
                        " WHERE id = ? AND claimed_by = ? AND state = 'running' RETURNING id",
                        {OutcomeJson(outcome), id, worker})
                    .empty();
    });
}

// Taking one off undoes the increment made by ClaimJob, so being interrupted by shutdowns never
// brings a job nearer to refusal.
void Store::ReleaseJob(const std::string& id, const std::string& worker) {
    Write([&](Connection& c) {
        return c.Query("UPDATE verification_jobs SET state = 'waiting', claimed_by = NULL, claimed_at = NULL,"
                       " attempts = attempts - 1 WHERE id = ? AND claimed_by = ? AND state = 'running'",
                       {id, worker})
            .size();
    });
}

// The attempts stay as they are here: a replay that brings down each worker that plays it thus
// reaches MAX_ATTEMPTS instead of going round forever. The name must be exactly the one the jobs
// were claimed under.
void Store::ReleaseJobsOf(const std::string& worker) {
    Write([&](Connection& c) {
        return c.Query("UPDATE verification_jobs SET state = 'waiting', claimed_by = NULL, claimed_at = NULL"
                       " WHERE claimed_by = ? AND state = 'running'",
                       {worker})
            .size();
    });
}

// Asking for both id and player means another player's job looks the same as one that does not
// exist.
std::optional<JobState> Store::ReadJob(const std::string& id, const std::string& player) {
    return WithConnection([&](Connection& c) -> std::optional<JobState> {
        auto rows = c.Query("SELECT day, state, outcome FROM verification_jobs WHERE id = ? AND player = ?", {id, player});
        if (rows.empty()) return std::nullopt;
        JobState s;
        s.day = *rows[0][0];
        s.done = *rows[0][1] == "done";
        // Until the job is done, the outcome keeps its defaults, so callers should look at done
        // before reading it.
        if (s.done && rows[0][2]) {
            auto j = nlohmann::json::parse(*rows[0][2], nullptr, false);
            s.outcome.verified = j.value("verified", false);
            s.outcome.score = j.value("score", std::int64_t{0});
            s.outcome.reason = j.value("reason", std::string());
        }
        return s;
    });
}

namespace {
// The top of a board from rows of (player, name, score[, run]) best first; ties share a place.
std::vector<BoardEntry> RankedEntries(const std::vector<SqlRow>& rows) {
    // Expects the rows sorted by score, highest first, because each is compared only with the one
    // before it.
    std::vector<BoardEntry> top;
    for (size_t i = 0; i < rows.size(); ++i) {
        BoardEntry e{static_cast<int>(i) + 1, *rows[i][0], rows[i][1], ToInt(rows[i][2]), {}};
        // Only the daily board's query selects a fourth column; entries of other boards keep an
        // empty run.
        if (rows[i].size() > 3 && rows[i][3]) e.run = *rows[i][3];
        // A tie takes over the previous rank while the next lower score goes by its position: 900,
        // 700, 700, 500 become 1, 2, 2, 4.
        if (i > 0 && e.score == top.back().score) e.rank = top.back().rank;
        top.push_back(std::move(e));
    }
    return top;
}
} // namespace

Board Store::ReadDailyBoard(const std::string& day, int limit, const std::string& player) {
    return WithConnection([&](Connection& c) {
        Board b;
        // Equal scores are listed by who got there first, then by player id, so the order and the
        // cut at the limit stay the same between calls.
        b.top = RankedEntries(c.Query("SELECT d.player, p.name, d.score, d.run FROM daily_entries d"
                                      " JOIN players p ON p.id = d.player WHERE d.day = ?"
                                      " ORDER BY d.score DESC, d.reached, d.player LIMIT ?",
                                      {day, std::int64_t{limit}}));
        // Looked up apart from the top, so players below the limit still see their own entry; one
        // who is in the top appears in both.
        auto own = c.Query("SELECT d.score, p.name, d.run FROM daily_entries d JOIN players p ON p.id = d.player"
                           " WHERE d.day = ? AND d.player = ?",
                           {day, player});
        if (!own.empty()) {
            BoardEntry e{0, player, own[0][1], ToInt(own[0][0]), *own[0][2]};
            // Counts strictly higher scores just as RankedEntries shares places, so the rank
            // agrees with the one in the top list.
            auto above = c.Query("SELECT COUNT(*) FROM daily_entries WHERE day = ? AND score > ?", {day, e.score});
            e.rank = static_cast<int>(ToInt(above[0][0])) + 1;
            b.own = e;
        }
        return b;
    });
}

// The score need not be on the board: against 900 and 700, asking for 800 gives 2, and an empty
// day gives 1.
int Store::DailyRank(const std::string& day, std::int64_t score) {
    return WithConnection([&](Connection& c) {
        auto above = c.Query("SELECT COUNT(*) FROM daily_entries WHERE day = ? AND score > ?", {day, score});
        return static_cast<int>(ToInt(above[0][0])) + 1;
    });
}

// A run is named by the id of its verification job. FinishJob overwrites the player's row when a
// better run comes in, and the earlier run can then no longer be found.
std::optional<std::string> Store::DailyReplay(const std::string& day, const std::string& run) {
    return WithConnection([&](Connection& c) -> std::optional<std::string> {
        auto rows = c.Query("SELECT replay FROM daily_entries WHERE day = ? AND run = ?", {day, run});
        if (rows.empty() || !rows[0][0]) return std::nullopt;
        return *rows[0][0];
    });
}

// Works like ReadDailyBoard but over the scores table, which ReportScore fills directly, so its
// entries have no run.
Board Store::ReadBoard(const std::string& board, int limit, const std::string& player) {
    return WithConnection([&](Connection& c) {
        Board b;
        auto rows = c.Query("SELECT s.player, p.name, s.score FROM scores s JOIN players p ON p.id = s.player"
                            " WHERE s.board = ? ORDER BY s.score DESC, s.reached, s.player LIMIT ?",
                            {board, std::int64_t{limit}});
        b.top = RankedEntries(rows);
        auto own = c.Query("SELECT s.score, p.name FROM scores s JOIN players p ON p.id = s.player"
                           " WHERE s.board = ? AND s.player = ?",
                           {board, player});
        if (!own.empty()) {
            BoardEntry e{0, player, own[0][1], ToInt(own[0][0]), {}};
            auto above = c.Query("SELECT COUNT(*) FROM scores WHERE board = ? AND score > ?", {board, e.score});
            e.rank = static_cast<int>(ToInt(above[0][0])) + 1;
            b.own = e;
        }
        return b;
    });
}

} // namespace drift::server
