#pragma once
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "Database.h"

namespace drift::server {

// Group commit for SQLite: one thread runs the writes of many requests in one transaction, each in
// a savepoint of its own (a failing write is undone alone), and commits them with one sync to disk.
// A caller's write returns only once its batch is committed, so an answered write is on disk, and the
// disk syncs once per batch instead of once per request.
class WriteBatcher {
public:
    static constexpr size_t MAX_BATCH = 256;

    explicit WriteBatcher(std::unique_ptr<Connection> connection);
    ~WriteBatcher();
    WriteBatcher(const WriteBatcher&) = delete;
    WriteBatcher& operator=(const WriteBatcher&) = delete;

    // Runs `write` inside the next batch and answers its result (or throws what it threw, or the
    // batch's commit failure).
    template <class F>
    auto Run(F&& write) {
        using R = decltype(write(std::declval<Connection&>()));
        auto result = std::make_shared<std::optional<R>>();
        Submit([&write, result](Connection& c) { result->emplace(write(c)); });
        return std::move(**result);
    }

private:
    struct Job {
        std::function<void(Connection&)> write;
        std::promise<void> done;
    };
    void Submit(std::function<void(Connection&)> write);
    void Loop();

    std::unique_ptr<Connection> m_connection;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Job>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace drift::server
