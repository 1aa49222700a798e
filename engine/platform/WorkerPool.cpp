/*
 * Runs queued jobs on background threads, or on the caller of RunQueuedJobs() where there are
 * none. Queue() adds to m_jobs under m_mutex and wakes one worker; Work() takes jobs from the
 * front and runs them outside the lock. Stop() refuses new jobs, lets the workers drain the queue
 * and joins them.
 */
#include "engine/platform/WorkerPool.h"

#include "engine/core/Error.h"

namespace engine {

WorkerPool::WorkerPool(unsigned threads) {
#ifdef __EMSCRIPTEN__
    // A page without cross-origin isolation has no threads: the frame loop runs the jobs.
    (void)threads;
#else
    // Leaves one core for the main thread, yet starts a worker even when hardware_concurrency()
    // gives 0: max(2, 0) - 1 = 1, while 8 gives 7.
    if (threads == 0) threads = std::max(2u, std::thread::hardware_concurrency()) - 1;
    for (unsigned i = 0; i < threads; ++i) m_threads.emplace_back([this] { Work(); });
#endif
}

WorkerPool::~WorkerPool() { Stop(); }

WorkerPool& WorkerPool::Shared() {
    static WorkerPool pool;
    return pool;
}

bool WorkerPool::Queue(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_jobs.size() >= MAX_QUEUED) return false;
        m_jobs.push_back(std::move(job));
    }
    m_cv.notify_one();
    return true;
}

void WorkerPool::Stop() {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && m_threads.empty()) return;
        m_stopping = true;
    }
    m_cv.notify_all();
    for (auto& t : m_threads)
        if (t.joinable()) t.join();
    m_threads.clear();
}

void WorkerPool::RunQueuedJobs() {
    std::deque<std::function<void()>> jobs;
    {
        std::lock_guard lock(m_mutex);
        // Swapping lets a job call Queue() without deadlock; what it adds waits for the next call.
        jobs.swap(m_jobs);
    }
    for (auto& job : jobs) {
        try {
            job();
        } catch (...) {
            LogCurrentException("Worker job failed: ");
        }
    }
}

void WorkerPool::Work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        try {
            job();
        } catch (...) {
            // A job's own error is its business; the worker keeps serving.
            LogCurrentException("Worker job failed: ");
        }
    }
}

} // namespace engine
