#include "Store.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "Migrations.h"
#include "Secrets.h"

namespace drift::server {

namespace {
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
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return text;
}

void Store::Migrate() {
    WithConnection([](Connection& c) {
        bool postgres = std::string(c.engineName()) == "postgresql";
        InTransaction(c, [&] {
            // Two servers creating the table at once would clash in PostgreSQL's catalogue.
            if (postgres) c.Query("SELECT pg_advisory_xact_lock(25001)");
            c.Query("CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY, applied TEXT NOT NULL)");
        });
        for (const auto& step : Migrations()) {
            InTransaction(c, [&] {
                // Servers starting together take turns; SQLite's BEGIN IMMEDIATE already does.
                if (postgres) c.Query("SELECT pg_advisory_xact_lock(25001)");
                if (!c.Query("SELECT version FROM schema_migrations WHERE version = ?", {std::int64_t{step.version}})
                         .empty())
                    return;
                for (const char* sql : step.statements) c.Query(sql);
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

std::optional<Player> Store::PlayerForToken(const std::string& tokenHash) {
    return WithConnection([&](Connection& c) -> std::optional<Player> {
        auto rows = c.Query("SELECT id, name FROM players WHERE token_hash = ?", {tokenHash});
        if (rows.empty()) return std::nullopt;
        return Player{*rows[0][0], rows[0][1]};
    });
}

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
            if (!rows.empty()) return {true, SaveMeta{ToInt(rows[0][0]), *rows[0][1]}};
            auto current = c.Query("SELECT version, modified FROM saves WHERE player = ? AND name = ?", {player, name});
            if (current.empty()) return {false, std::nullopt};
            return {false, SaveMeta{ToInt(current[0][0]), *current[0][1]}};
        }
    });
}

BoardEntry Store::ReportScore(const std::string& board, const std::string& player, std::int64_t score) {
    return Write([&](Connection& c) {
        {
            c.Query("INSERT INTO scores (board, player, score, reached) VALUES (?, ?, ?, ?)"
                    " ON CONFLICT (board, player) DO UPDATE SET score = excluded.score, reached = excluded.reached"
                    " WHERE excluded.score > scores.score",
                    {board, player, score, NowText()});
            auto best = c.Query("SELECT s.score, p.name FROM scores s JOIN players p ON p.id = s.player"
                                " WHERE s.board = ? AND s.player = ?",
                                {board, player});
            BoardEntry e;
            e.player = player;
            e.score = ToInt(best[0][0]);
            e.name = best[0][1];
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

std::optional<VerificationJob> Store::ClaimJob(const std::string& worker, std::chrono::seconds staleAfter) {
    return Write([&](Connection& c) -> std::optional<VerificationJob> {
        // On PostgreSQL, workers skip the rows another one has locked instead of queueing behind it;
        // SQLite has one writer at a time anyway.
        std::string sql = "SELECT id, day, player, replay FROM verification_jobs"
                          " WHERE state = 'waiting' OR (state = 'running' AND claimed_at < ?)"
                          " ORDER BY created LIMIT 1";
        if (std::string(c.engineName()) == "postgresql") sql += " FOR UPDATE SKIP LOCKED";
        auto rows = c.Query(sql, {TimeText(std::chrono::system_clock::now() - staleAfter)});
        if (rows.empty()) return std::nullopt;
        c.Query("UPDATE verification_jobs SET state = 'running', claimed_by = ?, claimed_at = ? WHERE id = ?",
                {worker, NowText(), *rows[0][0]});
        return VerificationJob{*rows[0][0], *rows[0][1], *rows[0][2], *rows[0][3]};
    });
}

bool Store::FinishJob(const std::string& id, const std::string& worker, const std::string& outcomeJson) {
    return Write([&](Connection& c) {
        return !c.Query("UPDATE verification_jobs SET state = 'done', outcome = ?"
                        " WHERE id = ? AND claimed_by = ? AND state = 'running' RETURNING id",
                        {outcomeJson, id, worker})
                    .empty();
    });
}

Board Store::ReadBoard(const std::string& board, int limit, const std::string& player) {
    return WithConnection([&](Connection& c) {
        Board b;
        auto rows = c.Query("SELECT s.player, p.name, s.score FROM scores s JOIN players p ON p.id = s.player"
                            " WHERE s.board = ? ORDER BY s.score DESC, s.reached, s.player LIMIT ?",
                            {board, std::int64_t{limit}});
        for (size_t i = 0; i < rows.size(); ++i) {
            BoardEntry e{static_cast<int>(i) + 1, *rows[i][0], rows[i][1], ToInt(rows[i][2])};
            if (i > 0 && e.score == b.top.back().score) e.rank = b.top.back().rank; // ties share a place
            b.top.push_back(e);
        }
        auto own = c.Query("SELECT s.score, p.name FROM scores s JOIN players p ON p.id = s.player"
                           " WHERE s.board = ? AND s.player = ?",
                           {board, player});
        if (!own.empty()) {
            BoardEntry e{0, player, own[0][1], ToInt(own[0][0])};
            auto above = c.Query("SELECT COUNT(*) FROM scores WHERE board = ? AND score > ?", {board, e.score});
            e.rank = static_cast<int>(ToInt(above[0][0])) + 1;
            b.own = e;
        }
        return b;
    });
}

} // namespace drift::server
