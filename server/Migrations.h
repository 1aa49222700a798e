#pragma once
#include <vector>

namespace drift::server {

// The schema, one numbered step after another; a step is never edited once shipped, only followed.
// Written in the SQL that SQLite and PostgreSQL both take.
struct Migration {
    int version;
    std::vector<const char*> statements;
};

const std::vector<Migration>& Migrations();

} // namespace drift::server
