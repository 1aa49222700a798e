// The real driftrails-server on 127.0.0.1, over each store it supports.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "PostgresDatabase.h"
#include "ServerHarness.h"
#include "SqliteDatabase.h"
#include "engine/core/DataLimits.h"

using namespace drift::testing;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Fixture for tests against a running server, repeated for each store. SetUp only chooses db; a
// test calls Start with the options it needs before NewPlayer, which uses the server's address.
// TearDown also checks the shutdown, so a server that crashes or hangs while stopping fails its
// test.
class ServerTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql") {
            auto& pg = PostgresCluster::Shared();
            if (!pg.available()) GTEST_SKIP() << "PostgreSQL tests skipped: " << pg.whyNot();
            db = pg.NewDatabase();
        } else {
            // The name of a parameterised test contains a slash, as in "SomeTest/sqlite", so this
            // is a nested path and needs create_directories.
            dir = fs::temp_directory_path() / ("drift-server-" + std::to_string(getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
            fs::remove_all(dir);
            fs::create_directories(dir);
            db = "sqlite:" + (dir / "server.sqlite3").string();
        }
    }
    void TearDown() override {
        if (server) {
            // The server has to be stopped before its folder is deleted. After KillHard there is
            // no process left, and Stop answers true.
            EXPECT_TRUE(server->Stop()) << "the server stopped cleanly";
        }
        server.reset();
        if (!dir.empty()) fs::remove_all(dir);
    }
    ServerProcess& Start(std::vector<std::string> args = {}) {
        server = std::make_unique<ServerProcess>(db, std::move(args));
        EXPECT_TRUE(server->running());
        return *server;
    }
    ApiClient NewPlayer() {
        ApiClient c(server->url());
        auto r = c.SignUp();
        EXPECT_EQ(r.status, 201) << r.raw;
        return c;
    }
    // What the store holds, read behind the server's back.
    std::vector<drift::server::SqlRow> StoreQuery(const std::string& sql) {
        if (GetParam() == "postgresql") return drift::server::PostgresConnection(db).Query(sql);
        return drift::server::SqliteConnection(db.substr(7)).Query(sql);
    }

    fs::path dir;
    std::string db;
    std::unique_ptr<ServerProcess> server;
};

std::string Name(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

TEST_P(ServerTest, AccountTokenIsRandomAndKeptOnlyAsAHash) {
    Start();
    auto a = NewPlayer(), b = NewPlayer();
    EXPECT_EQ(a.token.size(), 64u); // 256 bits
    EXPECT_NE(a.token, b.token);
    EXPECT_NE(a.player, b.player);
    auto me = a.Call("GET", "/v1/players/me");
    EXPECT_EQ(me.status, 200);
    EXPECT_EQ(me.body["player"], a.player);
    // The stored hash is as long as a token, so the length proves nothing alone; the comparisons
    // show that no token was stored as it is.
    for (auto& row : StoreQuery("SELECT id, token_hash FROM players")) {
        EXPECT_NE(*row[1], a.token);
        EXPECT_NE(*row[1], b.token);
        EXPECT_EQ(row[1]->size(), 64u);
    }
    // More servers starting together on the same store share its schema.
    std::vector<std::unique_ptr<ServerProcess>> more;
    std::vector<std::thread> starts;
    // The slots exist before the threads start, so each thread fills its own element and the
    // vector never moves under them.
    for (int i = 0; i < 3; ++i) more.push_back(nullptr);
    for (int i = 0; i < 3; ++i) starts.emplace_back([&, i] { more[i] = std::make_unique<ServerProcess>(db); });
    for (auto& t : starts) t.join();
    for (auto& s : more) {
        ASSERT_TRUE(s->running());
        // A token issued by the first server works on the others, so accounts live in the store
        // and not in one process.
        EXPECT_EQ(ApiClient(s->url(), a.token).Call("GET", "/v1/players/me").status, 200);
    }
    // Four servers have opened this store, yet each migration is recorded once. Adding a migration
    // changes this number.
    EXPECT_EQ(StoreQuery("SELECT COUNT(*) FROM schema_migrations")[0][0], "3");
}

// A commit names the version it was based on, null for no save yet, and is taken only if that is
// still the current one. A refusal is a 409 that carries the current version, so the device can
// catch up.
TEST_P(ServerTest, SavedGameVersionsAndStaleCommits) {
    Start();
    auto a = NewPlayer();
    EXPECT_EQ(a.Call("GET", "/v1/saves/UserSaveData").status, 404);

    // data is a string that happens to hold JSON; the server returns it unchanged, as the read at
    // the end shows.
    auto first = a.Call("PUT", "/v1/saves/UserSaveData", json{{"base", nullptr}, {"data", "{\"trackNum\":3}"}});
    ASSERT_EQ(first.status, 200) << first.raw;
    EXPECT_EQ(first.body["version"], 1);
    EXPECT_TRUE(first.body["modified"].get<std::string>().ends_with("Z"));

    // Another device still thinks there is no save, or holds version 1 after version 2 landed.
    auto stale = a.Call("PUT", "/v1/saves/UserSaveData", json{{"base", nullptr}, {"data", "other"}});
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(stale.body["current"]["version"], 1);
    auto second = a.Call("PUT", "/v1/saves/UserSaveData", json{{"base", 1}, {"data", "{\"trackNum\":4}"}});
    EXPECT_EQ(second.body["version"], 2);
    // Based on version 1 while the store is at 2, so it must not replace the newer save.
    auto late = a.Call("PUT", "/v1/saves/UserSaveData", json{{"base", 1}, {"data", "old device"}});
    EXPECT_EQ(late.status, 409);
    EXPECT_EQ(late.body["current"]["version"], 2);
    EXPECT_EQ(late.body["current"]["modified"], second.body["modified"]);

    // Shows that neither refused commit left a trace: version, data and time are those of the
    // second accepted one.
    auto read = a.Call("GET", "/v1/saves/UserSaveData");
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body["version"], 2);
    EXPECT_EQ(read.body["data"], "{\"trackNum\":4}");
    EXPECT_EQ(read.body["modified"], second.body["modified"]);
}

TEST_P(ServerTest, OnePlayerNeverReachesAnothersSave) {
    Start();
    auto a = NewPlayer(), b = NewPlayer();
    ASSERT_EQ(a.Call("PUT", "/v1/saves/UserSaveData", json{{"base", nullptr}, {"data", "secret"}}).status, 200);
    EXPECT_EQ(b.Call("GET", "/v1/saves/UserSaveData").status, 404); // b's own, empty namespace
    // The version would fit a's save, but b has none, so the commit is stale in b's own namespace.
    EXPECT_EQ(b.Call("PUT", "/v1/saves/UserSaveData", json{{"base", 1}, {"data", "vandal"}}).status, 409);

    // Three ways to lack a valid token: a made-up one of the right length, none at all, and a's
    // own with the last character changed.
    ApiClient forged(server->url(), std::string(64, 'a'));
    ApiClient none(server->url());
    // The replacement always differs from the original: "0" becomes "1" and anything else becomes
    // "0".
    ApiClient edited(server->url(), a.token.substr(0, 63) + (a.token.back() == '0' ? "1" : "0"));
    for (auto* c : {&forged, &none, &edited}) {
        EXPECT_EQ(c->Call("GET", "/v1/saves/UserSaveData").status, 401);
        EXPECT_EQ(c->Call("PUT", "/v1/saves/UserSaveData", json{{"base", 1}, {"data", "x"}}).status, 401);
        EXPECT_EQ(c->Call("POST", "/v1/leaderboards/TrackNum/scores", json{{"score", 5}}).status, 401);
    }
    EXPECT_EQ(a.Call("GET", "/v1/saves/UserSaveData").body["data"], "secret");
}

// Sends each row as a signed-up player, so a refusal comes from the input and not from a missing
// token.
TEST_P(ServerTest, BadInputIsRefusedWithItsReason) {
    Start();
    auto a = NewPlayer();
    struct Case {
        const char* method;
        std::string path;
        std::string body;
        int status;
    };
    const std::vector<Case> cases = {
        {"GET", "/v1/saves/..%2Fetc", "", 404},
        {"GET", "/v1/saves/bad.name", "", 400},
        {"GET", "/v1/saves/" + std::string(65, 'x'), "", 400},
        {"PUT", "/v1/saves/UserSaveData", "not json", 400},
        {"PUT", "/v1/saves/UserSaveData", R"({"base":"1","data":"x"})", 400},
        {"PUT", "/v1/saves/UserSaveData", R"({"data":"x"})", 400},
        {"PUT", "/v1/saves/UserSaveData", R"({"base":null,"data":{"a":1}})", 400},
        {"PUT", "/v1/saves/UserSaveData", "{\"base\":null,\"data\":\"\xff\xfe\"}", 400},
        {"POST", "/v1/leaderboards/TrackNum/scores", R"({"score":-1})", 400},
        {"POST", "/v1/leaderboards/TrackNum/scores", R"({"score":1.5})", 400},
        {"POST", "/v1/leaderboards/TrackNum/scores", R"({"score":99999999999})", 400},
        {"POST", "/v1/leaderboards/Money/scores", R"({"score":1})", 404},
        {"GET", "/v1/leaderboards/TrackNum?limit=0", "", 400},
        {"GET", "/v1/leaderboards/TrackNum?limit=101", "", 400},
        {"GET", "/v1/leaderboards/TrackNum?limit=1;DROP", "", 400},
        {"PUT", "/v1/players/me", R"({"name":"Ann\u0007"})", 400},
        {"PUT", "/v1/players/me", R"({"name":"Ann\u0085"})", 400},
        {"PUT", "/v1/players/me", R"({"name":"   "})", 400},
        {"PUT", "/v1/players/me", json{{"name", std::string(25, 'n')}}.dump(), 400},
        {"PUT", "/v1/players/me", json{{"name", "Ğülşen Öztürk Ййй"}}.dump(), 200},
        {"PUT", "/v1/players/me", json{{"name", std::string(24, 'n')}}.dump(), 200},
        {"POST", "/v1/daily/2027-02-30/runs", "replay", 404},
        {"GET", "/v1/daily/2027-1-3/board", "", 404},
        {"GET", "/v1/daily/2027-01-03/board?limit=0", "", 400},
        {"GET", "/v1/daily/2027-01-03/runs/nothex/replay", "", 404},
    };
    for (const auto& c : cases) {
        auto r = a.Call(c.method, c.path, c.body);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.path << " " << c.body << " -> " << r.raw;
        // Every refusal, whatever its status, must explain itself in a JSON body with an "error"
        // member.
        if (r.status >= 400) {
            EXPECT_TRUE(r.body.contains("error")) << r.raw;
        }
    }
    EXPECT_EQ(a.Call("GET", "/v1/saves/UserSaveData").status, 404) << "no refused commit landed";
}

TEST_P(ServerTest, LeaderboardRanksNamesAndTheCallersPlace) {
    // The test signs up 15 players from one address, so the limit on new accounts is set to 0,
    // which lifts it.
    Start({"--new-players-per-minute", "0"});
    std::vector<ApiClient> players;
    for (int i = 0; i < 14; ++i) players.push_back(NewPlayer());
    ASSERT_EQ(players[0].Call("PUT", "/v1/players/me", json{{"name", "Ann"}}).status, 200);
    // Player 0 gets 100 points, player 1 gets 99, and so on down to 87 for player 13.
    for (int i = 0; i < 14; ++i)
        ASSERT_EQ(players[i].Call("POST", "/v1/leaderboards/TrackNum/scores", json{{"score", 100 - i}}).status, 200);
    // A lower report keeps the best; two players on one score share a place.
    auto kept = players[0].Call("POST", "/v1/leaderboards/TrackNum/scores", json{{"score", 3}});
    EXPECT_EQ(kept.body["score"], 100);
    EXPECT_EQ(kept.body["rank"], 1);
    // Lifts player 2 from 98 to 99, level with player 1.
    players[2].Call("POST", "/v1/leaderboards/TrackNum/scores", json{{"score", 99}});

    auto board = players[13].Call("GET", "/v1/leaderboards/TrackNum?limit=10");
    ASSERT_EQ(board.status, 200) << board.raw;
    auto& top = board.body["entries"];
    ASSERT_EQ(top.size(), 10u);
    EXPECT_EQ(top[0]["name"], "Ann");
    EXPECT_EQ(top[0]["rank"], 1);
    // The scores now run 100, 99, 99, 97, so the ranks are 1, 2, 2, 4: a shared place uses up the
    // next one. The order of the two tied players is not checked.
    EXPECT_EQ(top[1]["score"], 99);
    EXPECT_EQ(top[2]["score"], 99);
    EXPECT_EQ(top[1]["rank"], 2);
    EXPECT_EQ(top[2]["rank"], 2);
    EXPECT_EQ(top[3]["rank"], 4);
    // Neither of the tied players has set a name, so null is right whichever comes first.
    EXPECT_TRUE(top[1]["name"].is_null());
    // Thirteen players are ahead of 87 points, which puts the caller at 14, outside the ten
    // entries asked for; "you" is reported all the same.
    EXPECT_EQ(board.body["you"]["rank"], 14);
    EXPECT_EQ(board.body["you"]["score"], 87);
    EXPECT_EQ(board.body["you"]["player"], players[13].player);

    auto fresh = NewPlayer();
    EXPECT_TRUE(fresh.Call("GET", "/v1/leaderboards/TrackNum").body["you"].is_null());
}

TEST_P(ServerTest, OverSizeBodyIsRefusedAndTheServerGoesOn) {
    Start();
    auto a = NewPlayer();
    // The limit itself is still allowed; one byte more is not.
    std::string biggest(engine::limits::MAX_SAVE_RECORD_BYTES, 'x');
    EXPECT_EQ(a.Call("PUT", "/v1/saves/UserSaveData", json{{"base", nullptr}, {"data", biggest}}).status, 200);
    // The base is the current version, so only the size can be the cause of the refusal.
    EXPECT_EQ(a.Call("PUT", "/v1/saves/UserSaveData", json{{"base", 1}, {"data", biggest + "x"}}).status, 413);
    // Four mebibytes of blanks. The server may close the connection while the client is still
    // sending, which shows as status 0.
    auto huge = a.Call("PUT", "/v1/saves/UserSaveData", std::string(4u << 20, ' '));
    EXPECT_TRUE(huge.status == 413 || huge.status == 0) << huge.status; // refused before it is read
    // A new client avoids the connection that the refusal may have closed. Version 1 shows that
    // neither large body was stored.
    auto after = ApiClient(server->url(), a.token).Call("GET", "/v1/saves/UserSaveData");
    EXPECT_EQ(after.status, 200);
    EXPECT_EQ(after.body["version"], 1);
}

TEST_P(ServerTest, AFloodIsRefusedWithoutHarmingOthers) {
    Start({"--rate-per-address", "30", "--rate-per-player", "10"});
    auto victim = NewPlayer(), flooder = NewPlayer();
    // Another address floods: it is cut off, the victim (127.0.0.1) is not.
    std::atomic<int> refused{0}, served{0};
    // Raw sockets are needed here, as ApiClient has no way to choose its source address.
    std::thread flood([&] {
        for (int i = 0; i < 300; ++i) {
            int s = RawRequestFrom("127.0.0.2", server->port(), "GET", "/healthz", "");
            (s == 429 ? refused : served)++;
        }
    });
    int victimOk = 0;
    // Twenty calls 40 ms apart last at least 0.8 seconds and run alongside the flood.
    for (int i = 0; i < 20; ++i) {
        victimOk += victim.Call("GET", "/healthz").status == 200;
        std::this_thread::sleep_for(std::chrono::milliseconds(40)); // 25 a second: within its limit
    }
    flood.join();
    EXPECT_GT(refused.load(), 200);
    EXPECT_EQ(victimOk, 20);

    // One player flooding from a shared address: only that player is held back.
    int flooderRefused = 0;
    // Forty calls without a pause. The flooder has no save, so a call that gets through answers
    // 404, and only 429 counts as refused.
    for (int i = 0; i < 40; ++i)
        flooderRefused += flooder.Call("GET", "/v1/saves/UserSaveData").status == 429;
    EXPECT_GE(flooderRefused, 15);
    int signUps = 0;
    // Each attempt is a new client without a token, so the address is all the server can count by.
    for (int i = 0; i < 10; ++i) signUps += ApiClient(server->url()).SignUp().status == 201;
    EXPECT_LT(signUps, 10) << "one address cannot make accounts without end";
    std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // the address bucket fills again
    auto r = victim.Call("GET", "/v1/saves/UserSaveData");
    // 404 means the request passed the limits and found no save; 429 would mean the victim is
    // still held back.
    EXPECT_EQ(r.status, 404) << r.raw;
}

TEST_P(ServerTest, KillNineMidLoadLosesNoAcknowledgedWrite) {
    // All three limits are off, so a writer stops only because of the kill and not because of a
    // 429.
    Start({"--rate-per-address", "0", "--rate-per-player", "0", "--new-players-per-minute", "0"});
    constexpr int kWriters = 8;
    std::vector<ApiClient> players;
    for (int i = 0; i < kWriters; ++i) players.push_back(NewPlayer());
    // Each thread writes only its own element, and the test reads them after the joins, so no lock
    // is needed.
    std::vector<std::int64_t> acked(kWriters, 0);
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([&, w] {
            ApiClient c(server->url(), players[w].token);
            std::optional<std::int64_t> base;
            for (int i = 0; i < 100000 && !stop; ++i) {
                // The text follows the version: the first commit writes "v1" as version 1, the
                // next "v2" as version 2. That lets the check after the restart match one against
                // the other.
                auto r = c.Call("PUT", "/v1/saves/UserSaveData",
                                json{{"base", base ? json(*base) : json(nullptr)}, {"data", "v" + std::to_string(i + 1)}});
                // Once the server is dead the call gives status 0, and the writer leaves without
                // counting that commit.
                if (r.status != 200) break;
                base = r.body["version"].get<std::int64_t>();
                acked[w] = *base;
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // The kill comes before the stop flag so that it strikes while the writers are still sending.
    server->KillHard();
    stop = true;
    for (auto& t : writers) t.join();

    // No process is left to stop, so this goes straight to a start on the same store. The clients
    // below ask for the URL again because they are made after it.
    server->Restart();
    ASSERT_TRUE(server->running());
    for (int w = 0; w < kWriters; ++w) {
        ASSERT_GT(acked[w], 0) << "writer " << w << " got nothing acknowledged before the kill";
        auto r = ApiClient(server->url(), players[w].token).Call("GET", "/v1/saves/UserSaveData");
        ASSERT_EQ(r.status, 200);
        auto version = r.body["version"].get<std::int64_t>();
        // At most one commit was in flight when the server died: done or not, never half.
        EXPECT_GE(version, acked[w]);
        EXPECT_LE(version, acked[w] + 1);
        EXPECT_EQ(r.body["data"], "v" + std::to_string(version));
    }
}

TEST_P(ServerTest, CorsOnlyForThePagesOrigin) {
    Start({"--cors-origin", "http://127.0.0.1:8080"});
    ApiClient c(server->url());
    // A browser sends its preflight without credentials, so this client has no token and must
    // still get its answer.
    auto pre = c.Call("OPTIONS", "/v1/players", "", {{"Origin", "http://127.0.0.1:8080"}});
    EXPECT_EQ(pre.status, 204);
    EXPECT_EQ(c.Call("OPTIONS", "/v1/players", "", {{"Origin", "https://evil.example"}}).status, 403);
    // ApiReply keeps no response headers, so these checks use the HTTP client directly.
    httplib::Client raw(server->url());
    auto ok = raw.Get("/healthz", {{"Origin", "http://127.0.0.1:8080"}});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->get_header_value("Access-Control-Allow-Origin"), "http://127.0.0.1:8080");
    auto other = raw.Get("/healthz", {{"Origin", "https://evil.example"}});
    ASSERT_TRUE(other);
    // The request itself is answered; without this header the browser keeps the answer from the
    // page.
    EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));
}

INSTANTIATE_TEST_SUITE_P(Stores, ServerTest, ::testing::Values("sqlite", "postgresql"), Name);

// Needs no fixture, since each run is expected to end by itself. Code 2 stands for arguments the
// server cannot accept, and 1 for valid arguments whose database cannot be opened.
TEST(ServerCommandLine, HelpAndBadOptions) {
    auto run = [](const std::string& args) {
        // system answers a wait status, not an exit code, so it has to be unpacked; -1 marks an
        // end by signal.
        int status = std::system((ServerBinary().string() + " " + args + " >/dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("--help"), 0);
    EXPECT_EQ(run("--frobnicate"), 2);
    EXPECT_EQ(run("--db mysql://x"), 2);
    EXPECT_EQ(run("--listen nowhere"), 2);
    EXPECT_EQ(run("--db sqlite:/nonexistent-dir/x.db --listen 127.0.0.1:0"), 1);
}

} // namespace
