// The verified daily board end to end: a run the real game recorded is played again by the server's
// verifier and ranked; edited replays are refused and never reach the board. Over each store.
#include "ServerHarness.h"
#include "game/replay/Replay.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace drift::testing;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Formats in UTC, so the date does not depend on the machine's time zone: 0 gives 1970-01-01. The
// ten characters and the terminator fit in the buffer.
std::string DateOf(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
    return text;
}

// A file that cannot be opened gives an empty string, which is how SetUp notices that no race was
// recorded.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One daily race of today's challenge, recorded once by the real game for every test here.
struct Recording {
    // Declared before dir, because members are initialised in order of declaration and dir copies
    // its path.
    testsupport::TempDir tmp{"drift-daily-run"};
    fs::path dir = tmp.path;
    std::time_t recorded = 0;
    std::string date;
    std::string bytes;
    json readable; // driftrails-tool replay show

    // The static local is built on the first call, so the costly race is played once per test
    // process and later callers share the result.
    static const Recording& Get() {
        static Recording r;
        return r;
    }
    Recording() {
        // The clock is read once, before the race, and the date is handed to the game. Recording
        // and tests thus agree on the day even if midnight passes meanwhile.
        recorded = std::time(nullptr);
        date = DateOf(recorded);
        // The exit code is not looked at here. A failed run shows up as empty bytes, which SetUp
        // turns into a test failure.
        testsupport::RunShell(std::string(DRIFTRAILS_EXE) +
                              " --headless --autoplay --seed 4 --ads none --daily " + date + " --data-dir " +
                              (dir / "data").string() + " --record " + (dir / "rec").string() +
                              " 2>/dev/null");
        bytes = ReadBytes(dir / "rec" / "race-001.drr");
        auto shown = Tool("replay show " + (dir / "rec" / "race-001.drr").string());
        // With exceptions off, unreadable output becomes a discarded value, and SetUp's is_object
        // check catches that.
        readable = json::parse(shown.out, nullptr, false);
    }
    // The arguments go into a shell command unquoted, so they must hold no spaces or shell
    // characters. Dropping stderr leaves only the tool's own output to parse.
    testsupport::ChildResult Tool(const std::string& args) const {
        return testsupport::RunShell(std::string(DRIFTRAILS_TOOL_EXE) + " " + args + " 2>/dev/null");
    }
    // The recording with `edit` made to its readable form, packed again as the tool does.
    std::string Edited(const std::string& name, const std::function<void(json&)>& edit) const {
        // Works on a copy, since the recording is shared by the other cases and tests.
        json j = readable;
        edit(j);
        std::string file = name;
        // "not the day's car" becomes "not-the-day-s-car". Names that differ only in such
        // characters would share one file.
        for (char& ch : file) // a path on the tool's command line
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '-';
        fs::path in = dir / (file + ".json"), out = dir / (file + ".drr");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tool opens it.
        std::ofstream(in) << j.dump();
        auto packed = Tool("replay pack " + in.string() + " " + out.string());
        EXPECT_EQ(packed.exitCode, 0) << name;
        return ReadBytes(out);
    }
};

// The parameter names the store. Each test gets its own server on a new database, so boards start
// empty and ranks can be checked exactly.
class DailyRunTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const auto& rec = Recording::Get();
        ASSERT_FALSE(rec.bytes.empty()) << "the game recorded no daily race";
        ASSERT_TRUE(rec.readable.is_object()) << "the tool could not read it";
        std::string db;
        if (GetParam() == "postgresql") {
            auto& pg = PostgresCluster::Shared();
            // Skipping returns from SetUp before a server exists, yet TearDown still runs; that is
            // why it checks the pointer.
            if (!pg.available()) GTEST_SKIP() << "PostgreSQL tests skipped: " << pg.whyNot();
            db = pg.NewDatabase();
        } else {
            tmp = std::make_unique<testsupport::TempDir>("drift-daily");
            db = "sqlite:" + (tmp->path / "server.sqlite3").string();
        }
        // The refusal test sends nine submissions from one player in a row and expects none to be
        // turned down for its rate.
        server = std::make_unique<ServerProcess>(
            db, std::vector<std::string>{"--verifiers", "1", "--daily-runs-per-minute", "0"});
        ASSERT_TRUE(server->running());
    }
    void TearDown() override {
        if (server) {
            EXPECT_TRUE(server->Stop()) << "the server and its verifier stopped cleanly";
        }
        // The server goes before the directory that holds its database file.
        server.reset();
        tmp.reset();
    }
    ApiClient NewPlayer() {
        ApiClient c(server->url());
        EXPECT_EQ(c.SignUp().status, 201);
        return c;
    }
    // The date in the path is independent of the one inside the replay, which lets a case send a
    // replay to the wrong day's board.
    ApiReply Submit(ApiClient& c, const std::string& bytes, const std::string& date) {
        return c.Call("POST", "/v1/daily/" + date + "/runs", bytes,
                      {{"Content-Type", "application/octet-stream"}});
    }

    std::unique_ptr<testsupport::TempDir> tmp; // SQLite's file
    std::unique_ptr<ServerProcess> server;
};

TEST_P(DailyRunTest, AnHonestRunIsVerifiedRankedAndItsGhostServedToOthers) {
    const auto& rec = Recording::Get();
    // The score the game itself wrote down; the verifier has to reach the same number by playing
    // the inputs again.
    const auto claimed = rec.readable["summary"]["score"].get<long long>();
    ApiClient me = NewPlayer(), friendly = NewPlayer();

    auto r = Submit(me, rec.bytes, rec.date);
    ASSERT_EQ(r.status, 200) << r.raw;
    EXPECT_EQ(r.body["verified"], true);
    EXPECT_EQ(r.body["score"].get<long long>(), claimed);
    EXPECT_EQ(r.body["rank"], 1);
    const std::string run = r.body["run"].get<std::string>();
    auto again = me.Call("GET", "/v1/daily/" + rec.date + "/runs/" + run);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body["score"], r.body["score"]);

    auto board = friendly.Call("GET", "/v1/daily/" + rec.date + "/board?limit=10");
    ASSERT_EQ(board.status, 200) << board.raw;
    ASSERT_EQ(board.body["entries"].size(), 1u) << board.raw;
    EXPECT_EQ(board.body["entries"][0]["player"], me.player);
    EXPECT_EQ(board.body["entries"][0]["score"].get<long long>(), claimed);
    EXPECT_EQ(board.body["entries"][0]["run"], run);
    // The friend has submitted nothing and so has no place of their own, while the next request
    // finds the runner at rank 1.
    EXPECT_TRUE(board.body["you"].is_null());
    EXPECT_EQ(me.Call("GET", "/v1/daily/" + rec.date + "/board").body["you"]["rank"], 1);

    // The friend's ghost: the very bytes that were verified.
    auto ghost = friendly.Call("GET", "/v1/daily/" + rec.date + "/runs/" + run + "/replay");
    EXPECT_EQ(ghost.status, 200);
    EXPECT_TRUE(ghost.raw == rec.bytes) << "the ghost differs from the run";
    // A run's result is shown to its owner only, although its replay is open to others. The
    // refusal looks the same as for an unknown run.
    EXPECT_EQ(friendly.Call("GET", "/v1/daily/" + rec.date + "/runs/" + run).status, 404)
        << "not the friend's run";
    EXPECT_EQ(friendly.Call("GET", "/v1/daily/" + rec.date + "/runs/00ff/replay").status, 404);
}

TEST_P(DailyRunTest, EditedOrForeignReplaysAreRefusedAndNeverReachTheBoard) {
    const auto& rec = Recording::Get();
    // A UTC day has no daylight-saving shift, so going back 86400 seconds lands on the previous
    // date.
    const std::string yesterday = DateOf(rec.recorded - 86400);
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        std::string date;
        const char* reason; // a part of the refusal's reason
    };
    // Every case changes one thing in an otherwise honest submission, so the expected reason can
    // be tied to that change.
    const std::vector<Case> cases = {
        {"score raised by one",
         [](json& j) { j["summary"]["score"] = j["summary"]["score"].get<long long>() + 1; }, rec.date,
         "another result"},
        {"a press a frame later",
         [](json& j) {
             for (auto& e : j["inputs"]["events"])
                 if (e["kind"].get<std::string>().rfind("press", 0) == 0) {
                     // Only the first press moves, by a single frame, while the claimed summary
                     // stays. Playing the inputs again then no longer gives that summary.
                     e["frame"] = e["frame"].get<long>() + 1;
                     break;
                 }
         },
         rec.date, "another result"},
        {"frame times stretched",
         [](json& j) {
             // Integer arithmetic, rounding down: 100 becomes 150 and 101 becomes 151.
             for (auto& t : j["inputs"]["deltaTicks"])
                 t = t.get<int>() * 3 / 2;
         },
         rec.date, "another result"},
        {"slow motion",
         [](json& j) {
             // Here the refusal must name the frame time rather than a differing result.
             for (auto& t : j["inputs"]["deltaTicks"])
                 t = 200;
         },
         rec.date, "1/240"},
        {"another day's board", [](json&) {}, yesterday, "another day"},
        {"another build", [](json& j) { j["header"]["simulationId"] = "0123456789abcdef"; }, rec.date,
         "another build"},
        {"not the day's car", [](json& j) { j["header"]["car"] = j["header"]["car"].get<int>() + 1; },
         rec.date, "day's car"},
    };
    ApiClient cheat = NewPlayer();
    for (const auto& c : cases) {
        auto r = Submit(cheat, rec.Edited(c.name, c.edit), c.date);
        EXPECT_EQ(r.status, 422) << c.name << ": " << r.raw;
        EXPECT_EQ(r.body["verified"], false) << c.name;
        // A missing reason reads as an empty string, so the check fails with the case's name
        // instead of throwing.
        EXPECT_NE(r.body.value("reason", "").find(c.reason), std::string::npos) << c.name << ": " << r.raw;
    }
    auto garbage = Submit(cheat, "DRRP not a replay", rec.date);
    EXPECT_EQ(garbage.status, 422);
    // One byte over the limit gets 413, a different status from the 422 for content that was
    // examined and refused.
    auto tooLarge = Submit(cheat, std::string(drift::ReplayCodec::MAX_BYTES + 1, 'x'), rec.date);
    EXPECT_EQ(tooLarge.status, 413);
    // Yesterday's board is checked too, because one case was aimed at it.
    for (const auto& date : {rec.date, yesterday}) {
        auto board = cheat.Call("GET", "/v1/daily/" + date + "/board");
        ASSERT_EQ(board.status, 200);
        EXPECT_TRUE(board.body["entries"].empty()) << date << ": " << board.raw;
        EXPECT_TRUE(board.body["you"].is_null());
    }
}

// The store name becomes the test's suffix, so it may contain only characters that are valid in a
// test name.
INSTANTIATE_TEST_SUITE_P(Stores, DailyRunTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

} // namespace
