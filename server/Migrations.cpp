#include "Migrations.h"

namespace drift::server {

const std::vector<Migration>& Migrations() {
    static const std::vector<Migration> steps = {
        {1,
         {
             "CREATE TABLE players (id TEXT PRIMARY KEY, token_hash TEXT NOT NULL UNIQUE, name TEXT,"
             " created TEXT NOT NULL)",
             "CREATE TABLE saves (player TEXT NOT NULL REFERENCES players(id), name TEXT NOT NULL,"
             " version BIGINT NOT NULL, modified TEXT NOT NULL, data TEXT NOT NULL, PRIMARY KEY (player, name))",
             "CREATE TABLE scores (board TEXT NOT NULL, player TEXT NOT NULL REFERENCES players(id),"
             " score BIGINT NOT NULL, reached TEXT NOT NULL, PRIMARY KEY (board, player))",
             "CREATE INDEX scores_by_rank ON scores (board, score DESC, reached, player)",
         }},
        {2,
         {
             // Replays waiting for a verifier; any number of verifier processes share the table.
             "CREATE TABLE verification_jobs (id TEXT PRIMARY KEY, created TEXT NOT NULL, day TEXT NOT NULL,"
             " player TEXT NOT NULL REFERENCES players(id), replay TEXT NOT NULL, state TEXT NOT NULL,"
             " claimed_by TEXT, claimed_at TEXT, outcome TEXT)",
             "CREATE INDEX verification_jobs_waiting ON verification_jobs (state, created)",
         }},
        {3,
         {
             // Each player's best verified run of a day, with its replay for the others' ghosts.
             "CREATE TABLE daily_entries (day TEXT NOT NULL, player TEXT NOT NULL REFERENCES players(id),"
             " run TEXT NOT NULL UNIQUE, score BIGINT NOT NULL, reached TEXT NOT NULL, replay TEXT NOT NULL,"
             " PRIMARY KEY (day, player))",
             "CREATE INDEX daily_entries_by_rank ON daily_entries (day, score DESC, reached, player)",
             // A replay that brings its verifier down is tried a few times, then refused.
             "ALTER TABLE verification_jobs ADD COLUMN attempts BIGINT NOT NULL DEFAULT 0",
         }},
    };
    return steps;
}

} // namespace drift::server
