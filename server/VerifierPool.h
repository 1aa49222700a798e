#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace drift::server {

// Runs `count` verifier workers, each a process of its own: the game's engine is one per process,
// so a worker per process is how verification uses several cores. A worker that ends before Stop()
// (a crash in a replay, say) is started again a second later; the workers end with this process,
// however it ends.
class VerifierPool {
public:
    // `argv`: the worker's command line, program first. `onEnded` is told of each worker that ended
    // (from the pool's own thread).
    VerifierPool(std::vector<std::string> argv, int count, std::function<void(pid_t)> onEnded = {});
    ~VerifierPool();
    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    void Start();
    // SIGTERM to every worker (a replay being played is given back to the queue), SIGKILL to any
    // still there after ten seconds.
    void Stop();

private:
    pid_t Spawn() const;
    void Supervise();

    std::vector<std::string> m_argv;
    std::function<void(pid_t)> m_onEnded;
    std::vector<pid_t> m_pids;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace drift::server
