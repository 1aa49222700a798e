// Verification jobs shared by many workers over one store.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "PostgresDatabase.h"
#include "ServerHarness.h"
#include "SqliteDatabase.h"
#include "Store.h"

using namespace drift::server;
using drift::testing::PostgresCluster;
namespace fs = std::filesystem;

namespace {

// Fixture that runs every test once per store. The tests see the store only through factory, which
// opens one more connection to the same database at each call. path is set for SQLite alone, so an
// empty path tells TearDown there is no file to delete.
class JobQueueTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql") {
            // The skip returns from SetUp and the test body never runs, so no test meets the
            // factory while it is still empty.
            if (!PostgresCluster::Shared().available())
                GTEST_SKIP() << "PostgreSQL tests skipped: " << PostgresCluster::Shared().whyNot();
            std::string uri = PostgresCluster::Shared().NewDatabase();
            factory = [uri] { return std::make_unique<PostgresConnection>(uri); };
        } else {
            // The process id keeps test programs running side by side apart. Tests within one
            // program share the name, so a file left by an earlier one has to go first.
            path = fs::temp_directory_path() / ("drift-jobs-" + std::to_string(getpid()) + ".sqlite3");
            fs::remove(path);
            std::string p = path.string();
            factory = [p] { return std::make_unique<SqliteConnection>(p); };
        }
    }
    void TearDown() override {
        if (!path.empty()) fs::remove(path);
    }
    // One server or verifier process: its own connections over the shared store.
    struct Process {
        ConnectionPool pool;
        Store store;
        // The store is built over the pool, so pool must stay declared before store.
        Process(const ConnectionPool::Factory& f, bool sqlite) : pool(f, 4), store(pool) {
            store.Migrate();
            // The batch writer gets a connection made for it by the factory, beside those of the
            // pool.
            if (sqlite) store.BatchWrites(f());
        }
    };
    std::unique_ptr<Process> NewProcess() { return std::make_unique<Process>(factory, GetParam() == "sqlite"); }

    fs::path path;
    ConnectionPool::Factory factory;
};

TEST_P(JobQueueTest, EveryJobIsTakenByExactlyOneWorker) {
    auto server = NewProcess();
    std::string player = server->store.CreatePlayer("hash");
    constexpr int kJobs = 120;
    for (int i = 0; i < kJobs; ++i) server->store.EnqueueJob("2027-01-03", player, "00ff" + std::to_string(i));

    std::mutex mutex;
    std::multiset<std::string> taken;
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w)
        workers.emplace_back([&, w] {
            // Each worker builds its own Process, so the six compete through the database and
            // share no connection.
            auto verifier = NewProcess();
            std::string name = "verifier-" + std::to_string(w);
            // Bounds the loop to 240 claims, so a queue that kept handing out jobs fails the
            // counts below and does not hang the test.
            for (int guard = 0; guard < kJobs * 2; ++guard) {
                auto job = verifier->store.ClaimJob(name, std::chrono::seconds(600));
                if (!job) break;
                EXPECT_TRUE(verifier->store.FinishJob(job->id, name, JobOutcome{false, 0, "test"}));
                std::lock_guard lock(mutex);
                taken.insert(job->id);
            }
        });
    for (auto& t : workers) t.join();
    EXPECT_EQ(taken.size(), static_cast<size_t>(kJobs));
    // The total alone could hide an error: one job lost and another taken twice still makes 120,
    // but only 119 distinct ids.
    EXPECT_EQ(std::set<std::string>(taken.begin(), taken.end()).size(), static_cast<size_t>(kJobs)) << "a job taken twice";
    EXPECT_FALSE(server->store.ClaimJob("late", std::chrono::seconds(600)));
}

TEST_P(JobQueueTest, AJobOfAWorkerThatDiedIsTakenAgain) {
    auto p = NewProcess();
    std::string player = p->store.CreatePlayer("hash");
    std::string id = p->store.EnqueueJob("2027-01-03", player, "abcd");
    auto first = p->store.ClaimJob("dies", std::chrono::seconds(600));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->replayHex, "abcd");
    EXPECT_FALSE(p->store.ClaimJob("other", std::chrono::seconds(600))) << "a fresh claim is left alone";
    // Lets the first claim grow older than the zero seconds that the next call allows it, so the
    // job counts as abandoned.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto again = p->store.ClaimJob("other", std::chrono::seconds(0));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, id);
    // An outcome is accepted only from the worker that holds the job now, so a slow worker cannot
    // overwrite its successor.
    EXPECT_FALSE(p->store.FinishJob(id, "dies", JobOutcome{})) << "the first worker lost the job";
    EXPECT_TRUE(p->store.FinishJob(id, "other", JobOutcome{}));
}

TEST_P(JobQueueTest, AReplayThatBringsDownEveryWorkerIsRefusedAfterItsLastTry) {
    auto p = NewProcess();
    std::string player = p->store.CreatePlayer("hash");
    std::string id = p->store.EnqueueJob("2027-01-03", player, "abcd");
    // Every round claims the job and gives it back without an outcome. The tries still add up, so
    // the claim after the last round finds nothing and the job reads as done, unverified and with
    // a reason.
    for (int attempt = 1; attempt <= Store::MAX_ATTEMPTS; ++attempt) {
        std::string worker = "crashes-" + std::to_string(attempt);
        auto job = p->store.ClaimJob(worker, std::chrono::seconds(600));
        ASSERT_TRUE(job) << "attempt " << attempt;
        p->store.ReleaseJobsOf(worker); // its process ended without an outcome
    }
    EXPECT_FALSE(p->store.ClaimJob("next", std::chrono::seconds(600)));
    auto state = p->store.ReadJob(id, player);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->done);
    EXPECT_FALSE(state->outcome.verified);
    EXPECT_FALSE(state->outcome.reason.empty());
    EXPECT_FALSE(p->store.ReadJob(id, "another player")) << "a job is its submitter's only";
}

INSTANTIATE_TEST_SUITE_P(Stores, JobQueueTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

} // namespace
