/*
 * Checks that the in-memory and SQLite preference stores behave alike, then examines the SQLite
 * file itself: its table layout, damaged files, failed saves and a writer killed mid-save. Most
 * file tests run in two steps: one store writes and goes out of scope, then a second one on the
 * same directory, or a raw SQLite connection, reads what really reached the disk. Writes stay
 * pending inside a store until Save, so a test that expects them on disk has to call it before the
 * scope ends. The crash test extends this to a child process, whose reported batch numbers are
 * compared with what the file holds after the kill.
 */
#include "engine/core/Error.h"
#include "support/TempDir.h"
#include "engine/core/Log.h"
#include "engine/platform/MemoryPreferenceStorage.h"
#include "engine/platform/SqlitePreferenceStorage.h"
#include "support/ChildProcess.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <signal.h>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using engine::MemoryPreferenceStorage;
using engine::PreferenceStorage;
using engine::SqlitePreferenceStorage;

namespace {

struct TempDir : testsupport::TempDir {
    TempDir() : testsupport::TempDir("prefs-test") {}
};

// A plain connection to the file, as the sqlite3 shell would open it.
struct RawDb {
    // Starts as null so that the destructor has a defined value to pass on; sqlite3_close accepts
    // null and does nothing.
    sqlite3* db = nullptr;
    explicit RawDb(const fs::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK); }
    ~RawDb() { sqlite3_close(db); }

    void Exec(const std::string& sql) {
        char* error = nullptr;
        // ASSERT_EQ returns from Exec alone, so the calling test carries on with the failure
        // recorded. It also needs the enclosing function to return void, which is why Exec hands
        // nothing back.
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    }
    // Every row of a query, each column as text ("NULL" for null).
    std::vector<std::vector<std::string>> Query(const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* s = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                // The text call comes before sqlite3_column_bytes because it may convert the
                // value, and the length must be that of the converted text. Taking the length
                // explicitly keeps embedded NUL bytes, and the copy is needed because the pointer
                // dies at the next step.
                const unsigned char* text = sqlite3_column_text(s, c);
                row.push_back(
                    text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(s, c))
                         : "NULL");
            }
            rows.push_back(row);
        }
        // A statement left open would make sqlite3_close refuse to close the connection.
        sqlite3_finalize(s);
        return rows;
    }
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // Reads byte for byte in binary mode. A file that cannot be opened gives an empty string, not
    // an error.
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file by
    // the time the function returns.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Collects the error messages logged during its lifetime. The listener holds this object's
// address, so the object must stay where it was built, and the destructor must unregister it
// before the vector goes away.
struct LogCapture {
    std::vector<std::string> errors;
    int id;
    LogCapture() {
        id = engine::Log::AddListener(
            [this](engine::LogLevel level, const std::string& m, const std::string&) {
                if (level == engine::LogLevel::Error) errors.push_back(m);
            });
    }
    ~LogCapture() { engine::Log::RemoveListener(id); }
};

// ---------------------------------------------------------------------------------------------------
// Behaviour both stores share.

struct StoreKind {
    const char* name;
    std::function<std::unique_ptr<PreferenceStorage>(const fs::path&)> make;
};

// GoogleTest finds this overload by argument type and uses it to name the parameter in failure
// output; otherwise it would print the raw bytes of the struct.
void PrintTo(const StoreKind& kind, std::ostream* os) {
    *os << kind.name;
}

class PreferenceStorageContract : public testing::TestWithParam<StoreKind> {
protected:
    TempDir dir;
    // Must be declared after dir: members are built in order, so the path exists when the factory
    // runs, and destroyed in reverse, so the store closes its file before the directory object
    // goes.
    std::unique_ptr<PreferenceStorage> store = GetParam().make(dir.path);
};

TEST_P(PreferenceStorageContract, EachKindReadsBackOnlyAsItself) {
    enum { STR, INT, FLT };
    // Writes the same 7 as each kind, the string included, so a getter that converted between
    // kinds would be caught. With the string "7" stored, GetInt must give the fallback -1 and not
    // 7.
    auto set = [&](int kind, const std::string& key) {
        if (kind == STR) store->SetString(key, "7");
        if (kind == INT) store->SetInt(key, 7);
        if (kind == FLT) store->SetFloat(key, 7.0f);
    };
    for (int stored : {STR, INT, FLT}) {
        std::string key = "k" + std::to_string(stored);
        set(stored, key);
        SCOPED_TRACE(key);
        EXPECT_TRUE(store->HasKey(key));
        EXPECT_EQ(store->GetString(key, "dflt"), stored == STR ? "7" : "dflt");
        EXPECT_EQ(store->GetInt(key, -1), stored == INT ? 7 : -1);
        EXPECT_EQ(store->GetFloat(key, -1.5f), stored == FLT ? 7.0f : -1.5f);
    }
    // A set of another kind replaces the kind.
    store->SetFloat("k0", 2.5f);
    EXPECT_EQ(store->GetString("k0", "dflt"), "dflt");
    EXPECT_EQ(store->GetFloat("k0"), 2.5f);

    EXPECT_FALSE(store->HasKey("missing"));
    EXPECT_EQ(store->GetInt("missing", 42), 42);
    EXPECT_EQ(store->GetString("missing"), "");
}

TEST_P(PreferenceStorageContract, DeleteKeyAndDeleteAll) {
    store->SetInt("a", 1);
    store->SetString("b", "x");
    store->DeleteKey("a");
    // Deleting a key that was never set must be a harmless no-op that leaves "b" alone.
    store->DeleteKey("never-set");
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("a", 9), 9);
    EXPECT_TRUE(store->HasKey("b"));
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("b"));
    // A key that was deleted, and then covered by DeleteAll, must be settable again; a lingering
    // deletion mark would hide the 3.
    store->SetInt("a", 3);
    EXPECT_EQ(store->GetInt("a"), 3);
    EXPECT_TRUE(store->Save());
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PreferenceStorageContract,
    testing::Values(
        StoreKind{"Memory", [](const fs::path&) { return std::make_unique<MemoryPreferenceStorage>(); }},
        StoreKind{"Sqlite", [](const fs::path& d) { return std::make_unique<SqlitePreferenceStorage>(d); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreferenceStorageCurrent, DefaultsToMemoryAndCanBeReplaced) {
    // The current store is shared by the whole process, so this first drops whatever an earlier
    // test may have installed. Setting null brings back a memory store at the next use.
    PreferenceStorage::SetCurrent(nullptr);
    PreferenceStorage::Current().SetInt("x", 1);
    EXPECT_NE(dynamic_cast<MemoryPreferenceStorage*>(&PreferenceStorage::Current()), nullptr);

    TempDir dir;
    PreferenceStorage::SetCurrent(std::make_unique<SqlitePreferenceStorage>(dir.path));
    // Replacing the store carries nothing over: "x" belonged to the memory store that was just
    // dropped.
    EXPECT_FALSE(PreferenceStorage::Current().HasKey("x"));
    PreferenceStorage::Current().SetInt("y", 2);
    EXPECT_TRUE(PreferenceStorage::Current().Save());

    PreferenceStorage::SetCurrent(nullptr);
    EXPECT_FALSE(PreferenceStorage::Current().HasKey("y"));
    // The value is read by a new store on the same directory, which proves that "y" went to disk
    // and not merely to the object that SetCurrent released.
    EXPECT_EQ(SqlitePreferenceStorage(dir.path).GetInt("y"), 2);
}

// ---------------------------------------------------------------------------------------------------
// The desktop file.

class SqlitePrefs : public testing::Test {
protected:
    TempDir dir;
    fs::path File() const { return dir.path / "prefs.sqlite3"; }
    fs::path Corrupt(int n = 1) const { return dir.path / ("prefs.sqlite3.corrupt." + std::to_string(n)); }
};

TEST_F(SqlitePrefs, AllKindsSurviveReopenIncludingExtremes) {
    const std::string big(200000, 'z');
    // The explicit length of 3 keeps the NUL; building from the literal alone would stop at "a".
    const std::string withNul("a\0b", 3);
    const std::vector<int> ints = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    // These values break easily in storage: negative zero can lose its sign, the smallest denormal
    // can become zero, and SQLite stores a NaN bound as a double as NULL.
    const std::vector<float> floats = {0.1f,
                                       -0.0f,
                                       std::numeric_limits<float>::denorm_min(),
                                       std::numeric_limits<float>::max(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN()};
    {
        // Neither directory level exists yet, so the store has to create both.
        SqlitePreferenceStorage s(dir.path / "nested" / "data");
        s.SetString("empty", "");
        s.SetString("big", big);
        s.SetString("nul", withNul);
        s.SetString("utf8", "Gölge Ёж");
        for (size_t i = 0; i < ints.size(); ++i)
            s.SetInt("i" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < floats.size(); ++i)
            s.SetFloat("f" + std::to_string(i), floats[i]);
        ASSERT_TRUE(s.Save());
    }
    SqlitePreferenceStorage s(dir.path / "nested" / "data");
    EXPECT_TRUE(s.HasKey("empty"));
    EXPECT_EQ(s.GetString("empty", "dflt"), "");
    // Compared inside EXPECT_TRUE so that a failure does not print 200000 characters.
    EXPECT_TRUE(s.GetString("big") == big);
    EXPECT_EQ(s.GetString("nul"), withNul);
    EXPECT_EQ(s.GetString("utf8"), "Gölge Ёж");
    for (size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(s.GetInt("i" + std::to_string(i), 12345), ints[i]);
    for (size_t i = 0; i < floats.size(); ++i) {
        // The fallback 12345 is not among the stored values, so a missing key cannot pass for a
        // value that was read back.
        float got = s.GetFloat("f" + std::to_string(i), 12345.0f);
        // NaN compares unequal even to itself and needs its own check. The sign is compared
        // separately because -0.0f == 0.0f holds.
        if (std::isnan(floats[i])) {
            EXPECT_TRUE(std::isnan(got));
        } else {
            EXPECT_EQ(got, floats[i]);
            EXPECT_EQ(std::signbit(got), std::signbit(floats[i]));
        }
    }
}

TEST_F(SqlitePrefs, NothingReachesTheFileBeforeSave) {
    {
        SqlitePreferenceStorage s(dir.path);
        s.SetInt("kept", 1);
        s.Save();
        s.SetInt("pending", 2);
        s.SetInt("kept", 5);
        s.DeleteAll();
        EXPECT_TRUE(s.HasPendingChanges());
        // This second connection sees what was last committed. Three changes are pending by now,
        // including a DeleteAll, yet the row must still be kept = 1.
        RawDb raw(File());
        EXPECT_EQ(raw.Query("SELECT key, value FROM prefs"),
                  (std::vector<std::vector<std::string>>{{"kept", "1"}}));
    } // closed without Save: the pending changes are dropped
    SqlitePreferenceStorage s(dir.path);
    EXPECT_EQ(s.GetInt("kept"), 1);
    EXPECT_FALSE(s.HasKey("pending"));
    EXPECT_FALSE(s.HasPendingChanges());
}

TEST_F(SqlitePrefs, DeletionsPersistAfterSave) {
    {
        SqlitePreferenceStorage s(dir.path);
        for (const char* k : {"a", "b", "c"})
            s.SetInt(k, 1);
        s.Save();
        s.DeleteKey("a");
        s.Save();
    }
    {
        SqlitePreferenceStorage s(dir.path);
        EXPECT_FALSE(s.HasKey("a"));
        EXPECT_TRUE(s.HasKey("b"));
        EXPECT_TRUE(s.HasKey("c"));
        // DeleteAll and the set after it go out in one Save, so their order matters: clearing the
        // table last would lose "d". The final count of 1 shows that "b" and "c" are gone from the
        // file too.
        s.DeleteAll();
        s.SetString("d", "after");
        s.Save();
    }
    SqlitePreferenceStorage s(dir.path);
    EXPECT_FALSE(s.HasKey("b"));
    EXPECT_FALSE(s.HasKey("c"));
    EXPECT_EQ(s.GetString("d"), "after");
    EXPECT_EQ(RawDb(File()).Query("SELECT count(*) FROM prefs")[0][0], "1");
}

TEST_F(SqlitePrefs, KeysAndValuesWithSqlMetacharactersRoundTrip) {
    const std::vector<std::string> texts = {"'",
                                            "\"",
                                            "''",
                                            "'; DROP TABLE prefs; --",
                                            "x') ; DELETE FROM prefs; --",
                                            "?1",
                                            "%_*",
                                            "a\\b",
                                            "line\nbreak",
                                            std::string("\0tail", 5),
                                            "",
                                            "user_saved_data"};
    {
        SqlitePreferenceStorage s(dir.path);
        for (const std::string& t : texts)
            s.SetString(t, "v:" + t);
        s.Save();
    }
    SqlitePreferenceStorage s(dir.path);
    for (const std::string& t : texts)
        EXPECT_EQ(s.GetString(t, "missing"), "v:" + t) << t;
    // The count shows that no text ran as SQL and that no two keys merged. If keys were cut at a
    // NUL, "\0tail" would fall together with the empty key and 11 rows would remain instead of 12.
    EXPECT_EQ(RawDb(File()).Query("SELECT count(*) FROM prefs")[0][0], std::to_string(texts.size()));
}

TEST_F(SqlitePrefs, FileIsAPlainTableTheShellCanRead) {
    {
        SqlitePreferenceStorage s(dir.path);
        s.SetString("s", "text");
        s.SetInt("i", 12);
        // 0.25 is exact in binary, so its text form is short and predictable; 0.1f widened to a
        // double would print a long tail of digits.
        s.SetFloat("f", 0.25f);
        s.Save();
    }
    RawDb raw(File());
    // The empty type matters: a column without a declared type applies no conversion, so each
    // value keeps the storage class it was written with.
    EXPECT_EQ(raw.Query("SELECT name, type, pk FROM pragma_table_info('prefs') ORDER BY cid"),
              (std::vector<std::vector<std::string>>{
                  {"key", "TEXT", "1"}, {"kind", "INTEGER", "0"}, {"value", "", "0"}}));
    EXPECT_EQ(raw.Query("SELECT count(*) FROM sqlite_schema WHERE type = 'table'")[0][0], "1");
    // Pins the numbers of the kinds in the file: 0 for string, 1 for int, 2 for float. Renumbering
    // them would make existing files read back as the wrong kind.
    EXPECT_EQ(raw.Query("SELECT key, kind, typeof(value), value FROM prefs ORDER BY key"),
              (std::vector<std::vector<std::string>>{
                  {"f", "2", "real", "0.25"}, {"i", "1", "integer", "12"}, {"s", "0", "text", "text"}}));
    EXPECT_EQ(raw.Query("PRAGMA journal_mode")[0][0], "wal");
}

TEST_F(SqlitePrefs, RowsEditedByHandWithTheWrongTypeAreIgnored) {
    { SqlitePreferenceStorage s(dir.path); }
    // Each of the first three rows breaks one rule: 9999999999 exceeds the int maximum of
    // 2147483647, '5' stays text although kind 1 means integer, and 7 is not a known kind. The row
    // 'ok' shows that bad rows do not spoil good ones.
    RawDb(File()).Exec("INSERT INTO prefs VALUES ('big', 1, 9999999999), ('textint', 1, '5'), ('odd', 7, 1),"
                       " ('ok', 1, 5)");
    SqlitePreferenceStorage s(dir.path);
    EXPECT_FALSE(s.HasKey("big"));
    EXPECT_FALSE(s.HasKey("textint"));
    EXPECT_FALSE(s.HasKey("odd"));
    EXPECT_EQ(s.GetInt("ok"), 5);
    // Deleting a key that was unreadable still removes its row.
    s.DeleteKey("odd");
    s.Save();
    EXPECT_EQ(RawDb(File()).Query("SELECT count(*) FROM prefs WHERE key = 'odd'")[0][0], "0");
}

// Each case leaves a damaged store in the directory and returns the bytes that should be moved aside.
struct DamageCase {
    const char* name;
    std::function<std::string(const fs::path& dir)> damage;
};

void PrintTo(const DamageCase& damage, std::ostream* os) {
    *os << damage.name;
}

// Takes the parameter through WithParamInterface because SqlitePrefs already derives from
// testing::Test; TestWithParam would add a second Test base.
class SqlitePrefsDamaged : public SqlitePrefs, public testing::WithParamInterface<DamageCase> {};

TEST_P(SqlitePrefsDamaged, IsMovedAsideAndAnEmptyStoreStarts) {
    std::string original = GetParam().damage(dir.path);
    // Starts after the damage is done, so messages from building the store are not counted and the
    // single expected error comes from opening or saving over the damaged one.
    LogCapture log;
    {
        SqlitePreferenceStorage s(dir.path);
        EXPECT_FALSE(s.HasKey("k0"));
        EXPECT_FALSE(s.HasKey("old"));
        s.SetInt("fresh", 1);
        EXPECT_TRUE(s.Save());
    }
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find(File().string()), std::string::npos) << log.errors[0];
    EXPECT_TRUE(ReadFile(Corrupt()) == original) << "the moved file differs from the damaged one";
    SqlitePreferenceStorage s(dir.path);
    EXPECT_EQ(s.GetInt("fresh"), 1);
    // Checked again on a second opening, since a log left beside the damaged file could otherwise
    // bring "old" into the new store.
    EXPECT_FALSE(s.HasKey("old"));
}

TEST_F(SqlitePrefs, EveryDamagedFileIsKeptUnderItsOwnNumberUpToTheLimit) {
    // Two more than the limit forces two removals. The numbers keep counting up and files are not
    // renamed, so Corrupt(i) must still hold the text of round i for every i from 3 on.
    const int files = int(SqlitePreferenceStorage::MAX_CORRUPT_FILES) + 2;
    for (int i = 1; i <= files; ++i) {
        { std::ofstream(File(), std::ios::binary | std::ios::trunc) << "damaged store " << i; }
        LogCapture log;
        SqlitePreferenceStorage s(dir.path);
        s.SetInt("run", i);
        s.Save();
    }
    // The two oldest went; the others are intact, each with its own content.
    EXPECT_FALSE(fs::exists(Corrupt(1)));
    EXPECT_FALSE(fs::exists(Corrupt(2)));
    for (int i = 3; i <= files; ++i) EXPECT_EQ(ReadFile(Corrupt(i)), "damaged store " + std::to_string(i));
    EXPECT_EQ(SqlitePreferenceStorage(dir.path).GetInt("run"), files);
}

void FillStore(const fs::path& dir, int keys) {
    SqlitePreferenceStorage s(dir);
    // 200 keys of 500 characters come to at least 100000 bytes, more than 24 pages of 4096, so the
    // cases that overwrite pages have enough file to work on. Closing the store then moves the log
    // into the main file, which the callers read directly.
    for (int i = 0; i < keys; ++i)
        s.SetString("k" + std::to_string(i), std::string(500, char('a' + i % 26)));
    s.Save();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqlitePrefsDamaged,
    testing::Values(DamageCase{"NotADatabase",
                               [](const fs::path& d) {
                                   std::string junk =
                                       "this is no database, just text that happens to be here\n";
                                   for (int i = 0; i < 8; ++i)
                                       junk += junk;
                                   WriteFile(d / "prefs.sqlite3", junk);
                                   return junk;
                               }},
                    DamageCase{"OtherTableNamedPrefs",
                               [](const fs::path& d) {
                                   // This is a healthy database whose table has the wrong columns,
                                   // so the store must check the layout and not just whether
                                   // SQLite can open the file. The temporary connection is closed
                                   // before the bytes are read.
                                   RawDb(d / "prefs.sqlite3")
                                       .Exec("CREATE TABLE prefs(a, b); INSERT INTO prefs VALUES(1, 2)");
                                   return ReadFile(d / "prefs.sqlite3");
                               }},
                    DamageCase{"DamagedPages",
                               [](const fs::path& d) {
                                   FillStore(d, 200);
                                   std::string bytes = ReadFile(d / "prefs.sqlite3");
                                   // Offsets 4096 to 20480 are the second to sixth pages. The
                                   // first page, with the file header and schema, stays whole, so
                                   // the file still looks like a database and the damage shows up
                                   // further in.
                                   for (size_t page = 1; page < 6; ++page)
                                       bytes.replace(page * 4096, 16, 16, '\xff');
                                   WriteFile(d / "prefs.sqlite3", bytes);
                                   return bytes;
                               }},
                    // Damaged although a log with later saves sits beside it.
                    DamageCase{"DamagedWithLogBeside",
                               [](const fs::path& d) {
                                   FillStore(d, 200);
                                   std::string wal;
                                   {
                                       SqlitePreferenceStorage s(d);
                                       s.SetInt("old", 1);
                                       s.Save();
                                       // Copied while the store is still open, because closing the
                                       // last connection merges the log into the main file and
                                       // deletes it.
                                       wal = ReadFile(d / "prefs.sqlite3-wal");
                                   }
                                   std::string bytes = ReadFile(d / "prefs.sqlite3");
                                   // Overwrites the 16-byte signature at the start of the file, so
                                   // SQLite no longer takes it for a database. The saved log is
                                   // then put back beside it.
                                   bytes.replace(0, 16, 16, '\x17');
                                   WriteFile(d / "prefs.sqlite3", bytes);
                                   WriteFile(d / "prefs.sqlite3-wal", wal);
                                   return bytes;
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlitePrefs, FailuresThatAreNotTheFilesFaultThrowAndMoveNothing) {
    fs::create_directory(File()); // cannot be opened as a file at all
    // A failure to open says nothing about the contents, so the constructor has to throw instead
    // of moving the path aside and starting empty.
    EXPECT_THROW(SqlitePreferenceStorage s(dir.path), engine::Error);
    EXPECT_TRUE(fs::is_directory(File()));
    EXPECT_FALSE(fs::exists(Corrupt()));
}

TEST_F(SqlitePrefs, FailedSaveThrowsAndKeepsTheChangesForTheNextSave) {
    SqlitePreferenceStorage s(dir.path);
    s.SetInt("a", 1);
    s.Save();
    s.SetInt("b", 2);
    s.DeleteKey("a");
    RawDb raw(File());
    // Works while the store is open because it holds no lock between saves. With the table gone,
    // the next Save is bound to fail.
    raw.Exec("DROP TABLE prefs");
    try {
        s.Save();
        FAIL() << "Save should throw";
    } catch (const engine::Error& e) {
        EXPECT_NE(std::string(e.what()).find(File().string()), std::string::npos) << e.what();
    }
    EXPECT_TRUE(s.HasPendingChanges());
    EXPECT_EQ(s.GetInt("b"), 2);

    // Restores the table with the old row 'a', so the repeated Save has to apply both pending
    // changes. Had the failed one forgotten them, 'a' would remain and 'b' would be missing.
    raw.Exec(
        "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER, value); INSERT INTO prefs VALUES('a', 1, 1)");
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(raw.Query("SELECT key, value FROM prefs"), (std::vector<std::vector<std::string>>{{"b", "2"}}));
}

// ---------------------------------------------------------------------------------------------------
// Crash safety: a writer killed at random moments never leaves a mix of two saves.

constexpr int CRASH_KEYS = 30;

std::string BatchText(int batch, int key) {
    // The text depends on nothing but batch and key, so the checker can rebuild it. For batch 12,
    // key 3 the unit has 15 characters and is repeated 47 times, giving 705; thirty such texts
    // spread one save over several pages.
    std::string unit = "batch " + std::to_string(batch) + " key " + std::to_string(key) + ";";
    std::string text;
    while (text.size() < 700)
        text += unit;
    return text;
}

int RunWriter(const fs::path& dir) {
    try {
        SqlitePreferenceStorage s(dir);
        // Continues from the batch the file holds, so each round builds on what the previous
        // killed writer left. The loop has no exit of its own: it ends by the kill or by an
        // exception.
        for (int batch = s.GetInt("batch") + 1;; ++batch) {
            for (int k = 0; k < CRASH_KEYS; ++k) {
                std::string n = std::to_string(k);
                s.SetInt("int." + n, batch);
                s.SetFloat("float." + n, float(batch) + 0.5f);
                s.SetString("text." + n, BatchText(batch, k));
            }
            // Makes deletions part of the crash test. Batch 3 sets "odd" to 3 and batch 4 removes
            // it, so a file with batch 4 and "odd" still present is a mix of two saves.
            if (batch % 2)
                s.SetInt("odd", batch);
            else
                s.DeleteKey("odd");
            s.SetInt("batch", batch);
            s.Save();
            // Reported after Save has returned, so the parent may treat every reported batch as
            // one that must survive the kill.
            testsupport::ReportToParent(std::to_string(batch));
        }
    } catch (...) {
        // Turns any failure into an exit code, which the parent tells apart from death by SIGKILL.
        return 2;
    }
}

// The batch the file holds, after checking that every key holds that same batch.
int CheckConsistent(const fs::path& dir) {
    SqlitePreferenceStorage s(dir);
    int batch = s.GetInt("batch", -1);
    std::vector<std::string> torn;
    for (int k = 0; k < CRASH_KEYS; ++k) {
        std::string n = std::to_string(k);
        if (s.GetInt("int." + n, -1) != batch) torn.push_back("int." + n);
        if (s.GetFloat("float." + n, -1) != float(batch) + 0.5f) torn.push_back("float." + n);
        if (s.GetString("text." + n) != BatchText(batch, k)) torn.push_back("text." + n);
    }
    // Batch 7 must have "odd" = 7; batch 8 must not have the key, so the fallback 0 is expected.
    if (s.GetInt("odd", 0) != (batch % 2 ? batch : 0)) torn.push_back("odd");
    EXPECT_GT(batch, 0);
    // The message, and with it torn[0], is evaluated only when the check fails, so an empty list
    // is never indexed.
    EXPECT_TRUE(torn.empty()) << torn.size() << " keys disagree with batch " << batch << ", first "
                              << torn[0];
    return batch;
}

TEST_F(SqlitePrefs, WriterKilledAtRandomMomentsLeavesOneWholeSave) {
    unsigned seed = std::random_device{}();
    // The delays are random on each run; the seed appears in a failure message so that the same
    // delays can be used again.
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 25000);

    int previous = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        testsupport::ChildProcess writer([&] { return RunWriter(dir.path); });
        ASSERT_TRUE(writer.started());

        // Kill only once the writer is saving, then at a random point of a later batch.
        auto first = writer.NextReport(std::chrono::seconds(10));
        // Kept for later instead of asserted here, so that the writer is killed and waited for
        // before the test can return early.
        bool started = first.has_value();
        usleep(useconds_t(delayUs(rng)));
        writer.Signal(SIGKILL);
        testsupport::ChildResult ended = writer.Wait();
        // Takes the last report, not the first, since the writer may have finished more batches
        // during the delay. Without any report there is no number to parse, hence the 0.
        int reported = started ? std::stoi(ended.lastReport()) : 0;
        ASSERT_TRUE(started) << "the writer never saved";
        ASSERT_TRUE(ended.killedBy(SIGKILL)) << "the writer exited with " << ended.exitCode;

        int batch = CheckConsistent(dir.path);
        // The save in flight at the kill may or may not have landed; none before it is lost.
        EXPECT_TRUE(batch == reported || batch == reported + 1) << batch << " vs reported " << reported;
        // Each round must advance, because its writer reported at least one save beyond the batch
        // it started from. If 7 was reported and the kill came after batch 8 was committed but
        // before its report, the file rightly holds 8.
        EXPECT_GT(batch, previous);
        // A log left behind by the kill is normal recovery work and must not be mistaken for
        // damage.
        EXPECT_FALSE(fs::exists(Corrupt()));
        previous = batch;
    }
}

} // namespace
