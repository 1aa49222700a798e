/*
 * Callers hand over a write and block on its future while one background thread drains the queue
 * and runs the writes in batches on a single connection. The mutex covers the queue and the stop
 * flag but not the database work, so writes submitted during a commit gather into the next batch.
 * Futures are settled only after the commit has succeeded or failed.
 */
#include "WriteBatcher.h"

#include <vector>

namespace drift::server {

WriteBatcher::WriteBatcher(std::unique_ptr<Connection> connection)
    : m_connection(std::move(connection)), m_thread([this] { Loop(); }) {}

WriteBatcher::~WriteBatcher() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void WriteBatcher::Submit(std::function<void(Connection&)> write) {
    auto job = std::make_shared<Job>();
    job->write = std::move(write);
    auto done = job->done.get_future();
    {
        std::lock_guard lock(m_mutex);
        // Checked under the queue's lock, so no job can slip in after the loop has found the queue
        // empty and returned.
        if (m_stopping) throw DatabaseError("the server is stopping");
        m_jobs.push_back(job);
    }
    m_wake.notify_one();
    done.get(); // rethrows the write's own failure or the batch's
}

void WriteBatcher::Loop() {
    for (;;) {
        std::vector<std::shared_ptr<Job>> batch;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty()) return; // stopping, nothing left
            // With 300 jobs waiting, this pass takes 256 and the next one the other 44.
            while (!m_jobs.empty() && batch.size() < MAX_BATCH) {
                batch.push_back(std::move(m_jobs.front()));
                m_jobs.pop_front();
            }
        }
        std::vector<std::exception_ptr> failures(batch.size());
        std::exception_ptr batchFailure;
        auto& c = *m_connection;
        try {
            c.Begin();
            for (size_t i = 0; i < batch.size(); ++i) {
                c.Query("SAVEPOINT job");
                try {
                    batch[i]->write(c);
                    c.Query("RELEASE job");
                } catch (...) {
                    failures[i] = std::current_exception();
                    // ROLLBACK TO undoes the write but keeps the savepoint open, hence the RELEASE
                    // after it; if either throws, the outer catch fails the whole batch.
                    c.Query("ROLLBACK TO job");
                    c.Query("RELEASE job");
                }
            }
            c.Commit();
        } catch (...) {
            batchFailure = std::current_exception();
            try {
                c.Rollback();
            } catch (...) {
            }
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            if (batchFailure || failures[i])
                batch[i]->done.set_exception(batchFailure ? batchFailure : failures[i]);
            else
                batch[i]->done.set_value();
        }
    }
}

} // namespace drift::server
