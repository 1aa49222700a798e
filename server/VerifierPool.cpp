/*
 * Starts a fixed number of worker processes and keeps that many alive until told to stop. Start
 * forks the first set and launches a thread that polls for ended workers, reports each to the
 * callback and forks a replacement after a pause. The mutex covers the stop flag and the pid slots
 * while that thread runs; Stop sets the flag, joins the thread and only then signals and reaps the
 * workers, so nothing is restarted behind its back.
 */
#include "VerifierPool.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace drift::server {

// A slot of -1 means no process is running there. A negative count becomes zero slots, and Start
// then does nothing.
VerifierPool::VerifierPool(std::vector<std::string> argv, int count, std::function<void(pid_t)> onEnded)
    : m_argv(std::move(argv)), m_onEnded(std::move(onEnded)),
      m_pids(static_cast<size_t>(count < 0 ? 0 : count), -1) {}

VerifierPool::~VerifierPool() {
    Stop();
}

pid_t VerifierPool::Spawn() const {
    // Built before the fork, as allocating memory in the child of a threaded process could
    // deadlock. The pointers borrow from m_argv, which outlives the exec.
    std::vector<char*> args;
    for (const auto& a : m_argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls until exec: this process has threads. The signal comes when
        // the forking thread ends: the main thread, or the supervisor, which ends only in Stop().
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(0); // the server died before the line above
        // The signal mask survives exec, so it is cleared here; a worker that inherited a blocked
        // SIGTERM would not react to Stop.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // execv does not search PATH, so the first argument must be a path to the program. It
        // returns only on failure, and _exit then skips the exit handlers and buffers copied from
        // the server.
        execv(args[0], args.data());
        _exit(127);
    }
    // The -1 goes into the slot like any empty one, so the supervisor tries again.
    if (pid < 0) std::perror("driftrails-server: cannot start a verifier");
    return pid;
}

void VerifierPool::Start() {
    if (m_pids.empty() || m_thread.joinable()) return;
    std::lock_guard lock(m_mutex);
    for (auto& pid : m_pids)
        pid = Spawn();
    m_thread = std::thread([this] { Supervise(); });
}

void VerifierPool::Supervise() {
    std::unique_lock lock(m_mutex);
    // These start at the clock's epoch, so a slot whose first fork failed is due at once.
    std::vector<std::chrono::steady_clock::time_point> restartAt(m_pids.size());
    while (!m_stopping) {
        auto now = std::chrono::steady_clock::now();
        for (size_t i = 0; i < m_pids.size(); ++i) {
            if (m_pids[i] > 0) {
                int status = 0;
                if (waitpid(m_pids[i], &status, WNOHANG) != m_pids[i]) continue;
                std::fprintf(stderr, "driftrails-server: verifier %d ended (%s %d); starting it again\n",
                             static_cast<int>(m_pids[i]), WIFSIGNALED(status) ? "signal" : "exit code",
                             WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
                pid_t ended = m_pids[i];
                // Once reaped, the pid may be given to an unrelated process, so it must not stay
                // in the slot and be signalled later.
                m_pids[i] = -1;
                restartAt[i] = now + std::chrono::seconds(1);
                if (m_onEnded) {
                    // The callback runs without the mutex, so a slow one does not keep Stop from
                    // setting its flag. An exception has to be caught here, as one leaving the
                    // thread would end the server.
                    lock.unlock();
                    try {
                        m_onEnded(ended);
                    } catch (const std::exception& e) {
                        std::fprintf(stderr, "driftrails-server: after verifier %d ended: %s\n",
                                     static_cast<int>(ended), e.what());
                    }
                    lock.lock();
                }
            } else if (now >= restartAt[i]) {
                m_pids[i] = Spawn();
                // Holds off the next try by a second in case this fork failed too.
                restartAt[i] = now + std::chrono::seconds(1);
            }
        }
        m_wake.wait_for(lock, std::chrono::milliseconds(200));
    }
}

void VerifierPool::Stop() {
    {
        // Released before the join: the supervisor needs the mutex to leave its wait.
        std::lock_guard lock(m_mutex);
        if (m_stopping) return;
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
    // All are signalled before any is waited for, so they wind down side by side within one shared
    // deadline.
    for (pid_t pid : m_pids)
        if (pid > 0) kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (pid_t& pid : m_pids) {
        while (pid > 0) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
            } else if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                // SIGKILL can't be caught or ignored, so this wait may block; it also keeps the
                // worker from staying behind as a zombie.
                waitpid(pid, &status, 0);
                pid = -1;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }
}

} // namespace drift::server
