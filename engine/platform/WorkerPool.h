#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// A fixed set of worker threads for background jobs. Jobs must not touch scene objects; they hand
// results back to the main thread (the game's timer service does that).
class WorkerPool {
public:
    explicit WorkerPool(unsigned threads = 0);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False when the pool refuses the job (stopping, or the queue is full).
    bool Queue(std::function<void()> job);
    // Runs the jobs queued so far on the calling thread: the single-threaded web build's frame loop
    // does this after each frame.
    void RunQueuedJobs();
    void Stop();
    size_t threadCount() const { return m_threads.size(); }

    static WorkerPool& Shared();

    static constexpr size_t MAX_QUEUED = 4096;

private:
    void Work();

    std::vector<std::thread> m_threads;
    std::deque<std::function<void()>> m_jobs;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_stopping = false;
};

} // namespace engine
