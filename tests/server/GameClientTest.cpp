// The game's network game services against the real driftrails-server: in process through the frame
// loop, and the real game booted headless on two data directories.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ServerHarness.h"
#include "SqliteDatabase.h"
#include "engine/platform/GameServicesNetwork.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/MemoryPreferenceStorage.h"
#include "support/ChildProcess.h"
#include "support/WorldFixture.h"

using namespace drift::testing;
using engine::ConflictResolutionStrategy;
using engine::GameServicesNetwork;
using engine::SavedGameMetadata;
using engine::SavedGameRequestStatus;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// The process id keeps test processes running side by side apart. Anything left by an earlier
// process with the same id is removed first; a missing directory is no error.
fs::path TempDir(const std::string& tag) {
    fs::path d = fs::temp_directory_path() / ("drift-client-" + std::to_string(getpid()) + "-" + tag);
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// Gives each test a world, a directory named after the test and a real server on an SQLite file in
// it. The static helpers turn the services' callbacks into plain return values by running frames
// until the answer arrives, so test bodies read in sequence.
class NetworkServicesTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        dir = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        server = std::make_unique<ServerProcess>("sqlite:" + (dir / "server.sqlite3").string(),
                                                 std::vector<std::string>{"--new-players-per-minute", "0"});
        ASSERT_TRUE(server->running());
    }
    // The server stops before its files are deleted, and the HTTP client is reset while the world
    // still exists. Some tests have already stopped the server by now, so a second Stop must also
    // report success.
    void TearDown() override {
        if (server) {
            EXPECT_TRUE(server->Stop()) << "the server stopped cleanly";
        }
        server.reset();
        fs::remove_all(dir);
        engine::HttpClient::ResetForTests();
        WorldFixture::TearDown();
    }
    // One call stands for one start of the game on a device, and prefs is that device's storage:
    // passing the same prefs again plays a restart, new prefs a new device. The map turns the
    // game's leaderboard id into the server's name for it, "TrackNum".
    std::unique_ptr<GameServicesNetwork> Device(engine::PreferenceStorage& prefs, const std::string& url = {}) {
        auto s = std::make_unique<GameServicesNetwork>(url.empty() ? server->url() : url, prefs,
                                                       std::map<std::string, std::string>{{"leaderboard_track_num", "TrackNum"}});
        s->Activate({true, false});
        return s;
    }
    // Frames until `done`, at most about ten seconds of wall time.
    static bool FramesUntil(const std::function<bool()>& done) {
        // The condition is tested before each frame, so one that already holds costs no frame.
        // 2000 rounds of 5 ms make the ten seconds; the sleep gives the network time, since frames
        // alone would run through far sooner.
        for (int i = 0; i < 2000 && !done(); ++i) {
            Frames(1);
            usleep(5000);
        }
        // Asked once more, so an answer that came with the very last frame still counts.
        return done();
    }
    static bool SignIn(GameServicesNetwork& s) {
        // An empty optional means no answer yet, which a plain bool could not tell from a refusal.
        std::optional<bool> result;
        s.Authenticate([&](bool ok) { result = ok; });
        EXPECT_TRUE(FramesUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }
    // The returned metadata stands for the version seen at this moment, and a later Commit with it
    // is judged against that version by the strategy given here.
    static std::pair<SavedGameRequestStatus, SavedGameMetadata> Open(GameServicesNetwork& s, ConflictResolutionStrategy how) {
        std::optional<std::pair<SavedGameRequestStatus, SavedGameMetadata>> r;
        s.OpenWithAutomaticConflictResolution("UserSaveData", engine::SavedGameDataSource::ReadCacheOrNetwork, how,
                                              [&](SavedGameRequestStatus st, const SavedGameMetadata& m) { r = {st, m}; });
        EXPECT_TRUE(FramesUntil([&] { return r.has_value(); }));
        // Without an answer the caller gets an error status, so its own check fails instead of an
        // empty optional being read.
        return r.value_or(std::pair{SavedGameRequestStatus::InternalError, SavedGameMetadata{}});
    }
    // The two placeholder texts keep a failed read and a missing answer apart from a successful
    // read of an empty save, which gives "".
    static std::string Read(GameServicesNetwork& s, const SavedGameMetadata& m) {
        std::optional<std::string> text;
        s.ReadBinaryData(m, [&](SavedGameRequestStatus st, const std::vector<std::uint8_t>& b) {
            text = st == SavedGameRequestStatus::Success ? std::string(b.begin(), b.end()) : "<failed>";
        });
        EXPECT_TRUE(FramesUntil([&] { return text.has_value(); }));
        return text.value_or("<no answer>");
    }
    // The metadata must come from an earlier Open on the same services object; metadata made by
    // hand is rejected as bad input.
    static SavedGameRequestStatus Commit(GameServicesNetwork& s, const SavedGameMetadata& m, const std::string& text) {
        std::optional<SavedGameRequestStatus> status;
        s.CommitUpdate(m, {}, std::vector<std::uint8_t>(text.begin(), text.end()),
                       [&](SavedGameRequestStatus st, const SavedGameMetadata&) { status = st; });
        EXPECT_TRUE(FramesUntil([&] { return status.has_value(); }));
        return status.value_or(SavedGameRequestStatus::InternalError);
    }
    // Asks the server directly, past the game's client, so the result shows what is really stored
    // and not what a device remembers.
    std::string CloudText(const std::string& token) {
        return ApiClient(server->url(), token).Call("GET", "/v1/saves/UserSaveData").body.value("data", "<none>");
    }

    fs::path dir;
    std::unique_ptr<ServerProcess> server;
};

// Follows one set of preferences through a first sign-in, a restart and a change of server, with a
// separate device in the middle that asks twice at once.
TEST_F(NetworkServicesTest, FirstSignInMakesTheAccountLaterOnesKeepIt) {
    engine::MemoryPreferenceStorage prefs;
    auto first = Device(prefs);
    EXPECT_FALSE(first->IsAuthenticated());
    ASSERT_TRUE(SignIn(*first));
    std::string player = first->LocalUserId();
    EXPECT_FALSE(player.empty());
    EXPECT_EQ(prefs.GetString(GameServicesNetwork::PREF_PLAYER), player);
    EXPECT_EQ(prefs.GetString(GameServicesNetwork::PREF_TOKEN).size(), 64u);

    // Asked twice at once (the start-up and a retry), it still makes one account.
    auto accounts = [&] {
        // Opens a second connection to the database of the running server. The value is an
        // optional text, hence the dereference where the counts are compared.
        return drift::server::SqliteConnection((dir / "server.sqlite3").string()).Query("SELECT COUNT(*) FROM players")[0][0];
    };
    auto before = accounts();
    engine::MemoryPreferenceStorage fresh;
    auto twice = Device(fresh);
    // Adds up only the successes, so reaching 2 means both calls were answered with true. A single
    // refusal would let the wait run out and fail the test.
    int answers = 0;
    twice->Authenticate([&](bool ok) { answers += ok; });
    twice->Authenticate([&](bool ok) { answers += ok; });
    ASSERT_TRUE(FramesUntil([&] { return answers == 2; }));
    auto players = ApiClient(server->url(), fresh.GetString(GameServicesNetwork::PREF_TOKEN)).Call("GET", "/v1/players/me");
    EXPECT_EQ(players.body["player"], twice->LocalUserId());
    // Two simultaneous requests, yet the table has grown by exactly one row.
    EXPECT_EQ(std::stoi(*accounts()), std::stoi(*before) + 1);

    auto again = Device(prefs); // the next start
    ASSERT_TRUE(SignIn(*again));
    EXPECT_EQ(again->LocalUserId(), player);

    // Pointed at another server, the game starts a new account there instead of sending this token.
    ServerProcess other("sqlite:" + (dir / "other.sqlite3").string());
    // The preferences still hold the first server's account at this point, together with the URL
    // it belongs to.
    auto moved = Device(prefs, other.url());
    ASSERT_TRUE(SignIn(*moved));
    EXPECT_NE(moved->LocalUserId(), player);
}

// Plays two devices of one account against each other. A commit is stale when the other device has
// saved since the open, and the strategy chosen at that open decides whether it overwrites or
// fails.
TEST_F(NetworkServicesTest, StaleCommitsFollowTheOpensStrategy) {
    engine::MemoryPreferenceStorage phonePrefs, tabletPrefs;
    auto phone = Device(phonePrefs);
    ASSERT_TRUE(SignIn(*phone));
    // These three entries are the whole identity of an account on a device. They are copied after
    // the phone's sign-in has filled them and before the tablet is created.
    for (auto* key : {GameServicesNetwork::PREF_URL, GameServicesNetwork::PREF_PLAYER, GameServicesNetwork::PREF_TOKEN})
        tabletPrefs.SetString(key, phonePrefs.GetString(key)); // the same account on a second device
    auto tablet = Device(tabletPrefs);
    ASSERT_TRUE(SignIn(*tablet));
    std::string token = phonePrefs.GetString(GameServicesNetwork::PREF_TOKEN);

    // A new saved game opens fine and reads as no bytes.
    auto [status, phoneOpen] = Open(*phone, ConflictResolutionStrategy::UseMostRecentlySaved);
    ASSERT_EQ(status, SavedGameRequestStatus::Success);
    EXPECT_EQ(Read(*phone, phoneOpen), "");

    // The tablet saves in between; the phone's save (opened before) is the most recent one and wins.
    auto tabletOpen = Open(*tablet, ConflictResolutionStrategy::UseMostRecentlySaved).second;
    // This save makes phoneOpen stale, as the phone opened when nothing had been saved yet.
    ASSERT_EQ(Commit(*tablet, tabletOpen, "{\"currentTrack\":3}"), SavedGameRequestStatus::Success);
    EXPECT_EQ(Commit(*phone, phoneOpen, "{\"currentTrack\":4}"), SavedGameRequestStatus::Success);
    EXPECT_EQ(CloudText(token), "{\"currentTrack\":4}");

    // Opened to load, the phone keeps the last known good version: a stale commit does not replace it.
    auto loading = Open(*phone, ConflictResolutionStrategy::UseLastKnownGood).second;
    EXPECT_EQ(Read(*phone, loading), "{\"currentTrack\":4}");
    // Opened again because the phone has saved since the tablet's last open. The new open starts
    // from track 4, so the tablet's commit of track 5 is not stale itself.
    tabletOpen = Open(*tablet, ConflictResolutionStrategy::UseMostRecentlySaved).second;
    ASSERT_EQ(Commit(*tablet, tabletOpen, "{\"currentTrack\":5}"), SavedGameRequestStatus::Success);
    // The phone opened at track 4 and the cloud is now at 5, so the commit is refused and 5 stays.
    EXPECT_EQ(Commit(*phone, loading, "{\"currentTrack\":1}"), SavedGameRequestStatus::InternalError);
    EXPECT_EQ(CloudText(token), "{\"currentTrack\":5}");

    // Nothing can be read or committed without an open.
    SavedGameMetadata unopened;
    // The right file name is not enough, as the metadata did not come from an open.
    unopened.filename = "UserSaveData";
    EXPECT_EQ(Commit(*phone, unopened, "x"), SavedGameRequestStatus::BadInputError);
}

// Stops the server under a signed-in game, lets a score report fail, and checks that the score is
// delivered after the restart without being reported again. A second game that first started
// during the outage must recover too.
TEST_F(NetworkServicesTest, WhatFailedWhileTheServerWasDownCatchesUpWhenItIsBack) {
    engine::MemoryPreferenceStorage prefs;
    auto s = Device(prefs);
    ASSERT_TRUE(SignIn(*s));
    std::string token = prefs.GetString(GameServicesNetwork::PREF_TOKEN);
    EXPECT_TRUE(server->Stop());

    std::optional<bool> reported;
    s->ReportScore(7, "leaderboard_track_num", [&](bool ok) { reported = ok; });
    ASSERT_TRUE(FramesUntil([&] { return reported.has_value(); }));
    // The caller is told of the failure, but the score is kept in the preferences until it can be
    // sent.
    EXPECT_FALSE(*reported);
    std::optional<bool> loaded;
    s->LoadScores("leaderboard_track_num", 10, [&](bool ok, const auto&) { loaded = ok; });
    ASSERT_TRUE(FramesUntil([&] { return loaded.has_value(); }));
    EXPECT_FALSE(*loaded) << "the panel says it is offline";

    // A start while the server is down: not signed in, and the game goes on as offline.
    engine::MemoryPreferenceStorage otherPrefs;
    // This device has no stored account and no server to make one, so its sign-in has to be
    // answered with false rather than stay open.
    auto offline = Device(otherPrefs);
    EXPECT_FALSE(SignIn(*offline));

    // Both games keep the URL they were created with, so the server has to come back at the same
    // address.
    server->Restart();
    ASSERT_TRUE(server->running());
    // The running game's next board read works again: the score that waited goes first, so the board
    // the player opens already shows it.
    std::vector<engine::LeaderboardScore> scores;
    // Cleared first, since the old answer would end the wait at once and the outdated false would
    // be read as the new result.
    loaded.reset();
    s->LoadScores("leaderboard_track_num", 10, [&](bool ok, const std::vector<engine::LeaderboardScore>& got) {
        loaded = ok;
        scores = got;
    });
    ASSERT_TRUE(FramesUntil([&] { return loaded.has_value(); }));
    EXPECT_TRUE(*loaded);
    ASSERT_EQ(scores.size(), 1u) << "the waiting score is on the first board read";
    EXPECT_EQ(scores[0].value, 7);
    // Looks at the server's own board as well, under its name "TrackNum" and not the game's
    // leaderboard id.
    auto board = ApiClient(server->url(), token).Call("GET", "/v1/leaderboards/TrackNum");
    ASSERT_TRUE(board.body.is_object() && board.body["you"].is_object()) << board.raw;
    EXPECT_EQ(board.body["you"]["score"], 7);
    // The stored entry goes once the score is delivered; otherwise it would be sent again.
    EXPECT_FALSE(prefs.HasKey(std::string(GameServicesNetwork::PREF_PENDING_SCORE) + "TrackNum"));

    // The game that started offline signs in by itself a little later.
    Frames(GameServicesNetwork::SIGN_IN_RETRY_FRAMES);
    ASSERT_TRUE(FramesUntil([&] { return offline->IsAuthenticated(); }));

    loaded.reset();
    s->LoadScores("leaderboard_track_num", 10, [&](bool ok, const std::vector<engine::LeaderboardScore>& got) {
        loaded = ok;
        scores = got;
    });
    ASSERT_TRUE(FramesUntil([&] { return loaded.has_value(); }));
    // The game that started offline has an account by now but has reported no score, so the board
    // still has one entry.
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(scores[0].playerId, s->LocalUserId());
    EXPECT_EQ(scores[0].value, 7);
    EXPECT_EQ(scores[0].rank, 1);
}

TEST_F(NetworkServicesTest, ASilentServerNeverHoldsAFrame) {
    // Accepts connections and never answers.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed address leaves the port at 0, so the system picks a free one. getsockname below
    // reads back which it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // There is no call to accept: the system completes connections in the backlog by itself, so
    // the client connects, sends its request and waits for a reply that never comes.
    ASSERT_EQ(listen(fd, 8), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    std::string url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

    engine::MemoryPreferenceStorage prefs;
    auto s = Device(prefs, url);
    std::optional<bool> result;
    s->Authenticate([&](bool ok) { result = ok; });
    // Had a frame waited for the reply, the request's time-out would have passed inside it and the
    // answer would be in by now.
    Frames(30);
    EXPECT_FALSE(result.has_value());
    // Quitting cuts the request off.
    engine::HttpClient::CancelAll();
    // A cancelled request still calls back, with false, and the callback needs frames to arrive.
    // Without it, anyone waiting for the sign-in would wait forever.
    ASSERT_TRUE(FramesUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_FALSE(s->IsAuthenticated());
    close(fd);
}

// --- the real game ---------------------------------------------------------------------------

struct GameRun {
    int exitCode = -1;
    std::string out;
};

// Starts the real game and waits for it to end. Its error output goes to a file beside the data
// directory (phone.stderr for phone), which keeps stdout clear for the race summary that the tests
// parse from its first line.
GameRun RunGame(const fs::path& dataDir, const std::string& args) {
    std::string cmd = std::string(DRIFTRAILS_EXE) + " --headless --data-dir " + dataDir.string() + " " + args +
                      " 2>" + (dataDir.parent_path() / (dataDir.filename().string() + ".stderr")).string();
    auto run = testsupport::RunShell(cmd);
    return {run.exitCode, run.out};
}

// Reads one value from the game's preference file between runs. A missing file, a missing key and
// a null value all give "", so callers can treat "" as nothing stored. The read-only open also
// keeps a mistaken path from creating an empty database.
std::string PrefText(const fs::path& dataDir, const std::string& key) {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2((dataDir / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &s, nullptr);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
        sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
            value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    // Also needed after a failed open, which can still leave a handle to release; closing a null
    // handle does nothing.
    sqlite3_close(db);
    return value;
}

// Prepares the preferences of a device before its first start, so the game finds an account there
// as if it had signed in before. It returns nothing because ASSERT_EQ can only be used in a void
// function.
void WritePrefs(const fs::path& dataDir, const std::map<std::string, std::string>& values) {
    fs::create_directories(dataDir);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dataDir / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
    // The value column has no declared type, so SQLite keeps the bound text as text.
    sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind INTEGER, value)", nullptr, nullptr, nullptr);
    for (const auto& [k, v] : values) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES (?, 0, ?)", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, k.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, v.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
}

// Plays the real game on a phone, checks what reached the server, then starts it on a tablet that
// holds the account but no progress. Both runs are separate processes, so only the server and the
// prepared preferences connect them.
TEST_F(NetworkServicesTest, TheGameKeepsProgressInTheCloudForASecondDevice) {
    fs::path phone = dir / "phone", tablet = dir / "tablet";
    // A seed whose race the autopilot wins, so there is a new track to report.
    auto run = RunGame(phone, "--autoplay --races 1 --seed 1 --services " + server->url());
    ASSERT_EQ(run.exitCode, 0) << run.out;
    // Only the first line is the summary. If there is no line break, find returns npos and substr
    // takes the whole output.
    ASSERT_TRUE(json::parse(run.out.substr(0, run.out.find('\n')), nullptr, false).value("advanced", false)) << run.out;
    std::string token = PrefText(phone, GameServicesNetwork::PREF_TOKEN);
    ASSERT_EQ(token.size(), 64u) << "the first start made an account";

    ApiClient api(server->url(), token);
    auto cloud = api.Call("GET", "/v1/saves/UserSaveData");
    ASSERT_EQ(cloud.status, 200);
    auto record = json::parse(cloud.body["data"].get<std::string>());
    // A new game starts on track 1, so one won race leaves the saved track at 2.
    EXPECT_EQ(record["currentTrack"], 2) << "the won race's progress reached the cloud";
    auto board = api.Call("GET", "/v1/leaderboards/TrackNum");
    EXPECT_EQ(board.body["you"]["score"], 2) << "the new track number reached the board";

    // The same account on a second device with no progress of its own: its first start loads the cloud's.
    WritePrefs(tablet, {{GameServicesNetwork::PREF_URL, server->url()},
                        {GameServicesNetwork::PREF_PLAYER, PrefText(phone, GameServicesNetwork::PREF_PLAYER)},
                        {GameServicesNetwork::PREF_TOKEN, token}});
    // Its race starts once the start-up has settled which progress to keep, so its track says which.
    auto second = RunGame(tablet, "--autoplay --races 1 --seed 2 --services " + server->url());
    ASSERT_EQ(second.exitCode, 0);
    auto summary = json::parse(second.out.substr(0, second.out.find('\n')), nullptr, false);
    ASSERT_TRUE(summary.is_object()) << second.out;
    EXPECT_EQ(summary["track"], 2) << "the second device plays on from the cloud's progress";
    auto local = json::parse(PrefText(tablet, "user_saved_data"), nullptr, false);
    ASSERT_TRUE(local.is_object());
    // Compared with "at least" because the tablet has raced once more and may have earned money
    // since the cloud record was read.
    EXPECT_GE(local["hardMoney"].get<int>(), record["hardMoney"].get<int>());
}

// The game gets the address of a server that has just stopped. It must still start, race and save
// locally.
TEST_F(NetworkServicesTest, WithTheServerDownTheGamePlaysAsOffline) {
    int port = server->port();
    EXPECT_TRUE(server->Stop());
    fs::path phone = dir / "phone";
    auto run = RunGame(phone, "--autoplay --races 1 --seed 1 --services http://127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(run.exitCode, 0);
    auto summary = json::parse(run.out.substr(0, run.out.find('\n')), nullptr, false);
    ASSERT_TRUE(summary.is_object()) << "the race summary line: " << run.out;
    auto local = json::parse(PrefText(phone, "user_saved_data"), nullptr, false);
    ASSERT_TRUE(local.is_object());
    // Accepts either outcome of the race: a win must be saved as track 2, a loss must leave track
    // 1.
    EXPECT_EQ(local["currentTrack"], summary.value("advanced", false) ? 2 : 1) << "progress kept locally";
}

// Follows one daily attempt from a phone without a server, through its preferences, to the board
// after the next start. The later part reads the result back in process and compares the ghost
// with the file the game kept.
TEST_F(NetworkServicesTest, ADailyAttemptPlayedOfflineReachesTheBoardOnceTheServerIsBack) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char today[16];
    std::strftime(today, sizeof today, "%Y-%m-%d", &tm);
    fs::path phone = dir / "phone";
    std::string services = " --services " + server->url();
    // Stopped before the first run, while the command line already holds the URL. The same text
    // serves the second run after the restart.
    EXPECT_TRUE(server->Stop());
    auto daily = RunGame(phone, std::string("--autoplay --races 1 --seed 4 --ads none --daily ") + today + services);
    ASSERT_EQ(daily.exitCode, 0) << daily.out;
    auto summary = json::parse(daily.out.substr(0, daily.out.find('\n')), nullptr, false);
    ASSERT_TRUE(summary.is_object()) << daily.out;
    auto pending = json::parse(PrefText(phone, GameServicesNetwork::PREF_PENDING_DAILY), nullptr, false);
    ASSERT_TRUE(pending.is_array() && pending.size() == 1u) << "the attempt waits for the server";
    EXPECT_EQ(pending[0]["date"], today);

    // Back online, a campaign race: only the attempt that waited can reach the day's board.
    server->Restart();
    ASSERT_TRUE(server->running());
    auto campaign = RunGame(phone, "--autoplay --races 1 --seed 1 --ads none" + services);
    ASSERT_EQ(campaign.exitCode, 0) << campaign.out;
    // The token is read only now: the first run had no server to make an account on, so the second
    // run created it.
    ApiClient api(server->url(), PrefText(phone, GameServicesNetwork::PREF_TOKEN));
    auto board = api.Call("GET", std::string("/v1/daily/") + today + "/board");
    ASSERT_EQ(board.status, 200) << board.raw;
    ASSERT_TRUE(board.body["you"].is_object()) << board.raw;
    // The summary still comes from the daily run; the campaign race's output is not used for the
    // score.
    EXPECT_EQ(board.body["you"]["score"], summary["score"]) << "verified at the score the race ended with";
    EXPECT_EQ(PrefText(phone, GameServicesNetwork::PREF_PENDING_DAILY), "");

    // The same account in process: the board and the ghost as a daily screen reads them, and a
    // submission's verdict as it hears it.
    engine::MemoryPreferenceStorage prefs;
    // The URL is taken from the server so that it matches the one Device is given, since an
    // account stored for another URL would be left aside for a new one. Wrapping one side in
    // std::string compares the text and not the pointers.
    for (const char* key : {GameServicesNetwork::PREF_URL, GameServicesNetwork::PREF_PLAYER, GameServicesNetwork::PREF_TOKEN})
        prefs.SetString(key, key == std::string(GameServicesNetwork::PREF_URL) ? server->url() : PrefText(phone, key));
    auto s = Device(prefs);
    ASSERT_TRUE(SignIn(*s));
    std::optional<std::vector<engine::LeaderboardScore>> entries;
    s->LoadDailyBoard(today, 10, [&](bool ok, const std::vector<engine::LeaderboardScore>& got) {
        // A failed load becomes an empty list, so the wait ends at once and the size check below
        // reports it.
        entries = ok ? got : std::vector<engine::LeaderboardScore>{};
    });
    ASSERT_TRUE(FramesUntil([&] { return entries.has_value(); }));
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].playerId, s->LocalUserId());
    EXPECT_EQ((*entries)[0].rank, 1);
    // The run id from the board is what the replay request needs.
    ASSERT_FALSE((*entries)[0].run.empty());
    std::optional<std::string> ghost;
    s->LoadDailyReplay(today, (*entries)[0].run, [&](SavedGameRequestStatus st, const std::vector<std::uint8_t>& b) {
        ghost = st == SavedGameRequestStatus::Success ? std::string(b.begin(), b.end()) : "<failed>";
    });
    ASSERT_TRUE(FramesUntil([&] { return ghost.has_value(); }));
    std::string kept;
    for (const auto& e : fs::directory_iterator(phone / "replays"))
        if (e.path().filename().string().rfind("daily-", 0) == 0 && e.path().string().find("best") != std::string::npos) {
            std::ifstream in(e.path(), std::ios::binary);
            kept.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(*ghost == kept) << "the ghost is the attempt the game kept";

    std::optional<engine::DailyRunVerdict> heard;
    // Attached before submitting, as the verdict arrives through this event; the submission itself
    // gets no callback.
    s->onDailyRunVerdict.Add([&](const std::string&, const engine::DailyRunVerdict& v) { heard = v; });
    // Sends the very replay that is already on the board. It must be verified again with the same
    // score, and the player stays at rank 1.
    s->SubmitDailyRun(today, std::vector<std::uint8_t>(kept.begin(), kept.end()), summary["score"].get<long long>(), nullptr);
    ASSERT_TRUE(FramesUntil([&] { return heard.has_value(); }));
    EXPECT_EQ(heard->status, engine::DailyRunVerdict::Status::Verified) << heard->reason;
    EXPECT_EQ(heard->score, summary["score"].get<long long>());
    EXPECT_EQ(heard->rank, 1);
}

} // namespace
