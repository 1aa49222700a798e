#pragma once
// Runs a program, or a function of the test program, in a child process and hands back how it ended,
// what it printed and what it reported. A function child starts from this process as it stands (the
// real game booted in it starts clean every time) and can send lines back with ReportToParent, which
// reach the parent even if the child is killed right after. Every wait is bounded: past its time the
// child's process group is killed. The child is always reaped, also when the test fails early.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

enum class Output {
    Inherit,           // the test's own standard output and errors
    Capture,           // standard output into the result, errors to the test's
    CaptureWithErrors, // both into the result, as they came
    Discard,
};

struct ChildOptions {
    Output output = Output::Inherit;
    // From the start to the end of Wait; then the child is killed.
    std::chrono::milliseconds timeout = std::chrono::minutes(10);
};

struct ChildResult {
    int exitCode = -1; // -1 unless the child exited
    int signal = 0;    // the signal that ended it, if one did
    bool timedOut = false;
    std::string out;    // what it printed, when captured
    std::string report; // every line it reported, in order

    bool exited() const { return exitCode >= 0; }
    bool killedBy(int sig) const { return !timedOut && signal == sig; } // by itself or the test, not the timeout
    std::string lastLine() const { return LastLineOf(out); }
    std::string lastReport() const { return LastLineOf(report); }

    static std::string LastLineOf(const std::string& text) {
        auto end = text.find_last_not_of('\n');
        if (end == std::string::npos) return {};
        auto start = text.rfind('\n', end);
        start = start == std::string::npos ? 0 : start + 1;
        return text.substr(start, end - start + 1);
    }
};

namespace detail {
inline int& ReportFd() {
    static int fd = -1;
    return fd;
}
inline void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= size_t(n);
    }
}
} // namespace detail

// In a function child: one line for the parent (a line of up to 4 KB arrives whole).
inline void ReportToParent(const std::string& line) {
    if (detail::ReportFd() < 0) return;
    std::string text = line + "\n";
    detail::WriteAll(detail::ReportFd(), text.data(), text.size());
}

class ChildProcess {
public:
    // A function of this program; the child exits with what it returns.
    explicit ChildProcess(const std::function<int()>& body, ChildOptions options = {}) : m_options(options) {
        Start([&] {
            std::fflush(nullptr);
            _exit(body());
        });
    }
    // A program, by path (or name on PATH), with its arguments; no shell.
    explicit ChildProcess(const std::vector<std::string>& argv, ChildOptions options = {}) : m_options(options) {
        Start([&] {
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        });
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (!m_reaped) Kill();
        Close(m_outFd);
        Close(m_reportFd);
    }

    pid_t pid() const { return m_pid; }
    bool started() const { return m_pid > 0; }

    void Signal(int sig) {
        if (!m_reaped && m_pid > 0) ::kill(m_pid, sig);
    }

    // The next line the child reported, waiting at most `timeout`; nothing if none came (or it ended).
    std::optional<std::string> NextReport(std::chrono::milliseconds timeout) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (auto eol = m_result.report.find('\n', m_reportRead); eol != std::string::npos) {
                std::string line = m_result.report.substr(m_reportRead, eol - m_reportRead);
                m_reportRead = eol + 1;
                return line;
            }
            auto now = std::chrono::steady_clock::now();
            if (m_reportFd < 0 || now >= deadline) return std::nullopt;
            Pump(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
        }
    }

    // Until the child ends or its time is up (then it is killed); reaped either way.
    ChildResult Wait() {
        auto deadline = m_started + m_options.timeout;
        while (!m_reaped) {
            if (Reap(WNOHANG)) break;
            auto now = std::chrono::steady_clock::now();
            if (now >= deadline) {
                m_result.timedOut = true;
                Kill();
                break;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
            Pump(std::min(left, std::chrono::milliseconds(20)));
        }
        Drain();
        return m_result;
    }

private:
    template <class Exec> void Start(Exec exec) {
        m_started = std::chrono::steady_clock::now();
        int out[2] = {-1, -1}, report[2] = {-1, -1};
        const bool capture = m_options.output == Output::Capture || m_options.output == Output::CaptureWithErrors;
        if ((capture && pipe2(out, O_CLOEXEC) != 0) || pipe2(report, O_CLOEXEC) != 0) {
            m_reaped = true;
            return;
        }
        std::fflush(nullptr); // nothing buffered here is printed twice
        m_pid = fork();
        if (m_pid == 0) {
            setpgid(0, 0); // its own group, so a timeout reaches whatever it started too
            if (capture) {
                dup2(out[1], STDOUT_FILENO);
                if (m_options.output == Output::CaptureWithErrors) dup2(out[1], STDERR_FILENO);
            } else if (m_options.output == Output::Discard) {
                int null = open("/dev/null", O_WRONLY);
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            close(report[0]);
            if (capture) close(out[0]);
            detail::ReportFd() = report[1];
            exec();
        }
        Close(out[1]);
        Close(report[1]);
        m_outFd = out[0];
        m_reportFd = report[0];
        if (m_pid < 0) {
            m_reaped = true;
            Close(m_outFd);
            Close(m_reportFd);
            return;
        }
        setpgid(m_pid, m_pid); // also from here, so a kill right away reaches the group
    }

    // Reads what has arrived, waiting at most `wait` for something.
    void Pump(std::chrono::milliseconds wait) {
        pollfd fds[2];
        std::string* into[2];
        int* owner[2];
        nfds_t n = 0;
        for (auto [fd, text] : {std::pair{&m_outFd, &m_result.out}, std::pair{&m_reportFd, &m_result.report}})
            if (*fd >= 0) {
                fds[n] = {*fd, POLLIN, 0};
                into[n] = text;
                owner[n++] = fd;
            }
        if (n == 0) {
            std::this_thread::sleep_for(wait);
            return;
        }
        if (::poll(fds, n, int(wait.count())) <= 0) return;
        for (nfds_t i = 0; i < n; ++i)
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) ReadSome(*owner[i], *into[i]);
    }

    static void ReadSome(int& fd, std::string& into) {
        char buf[8192];
        ssize_t got = ::read(fd, buf, sizeof buf);
        if (got > 0) into.append(buf, size_t(got));
        else if (got == 0 || errno != EINTR) Close(fd);
    }

    // After the end: what is left in the pipes, without waiting on anything the child left running.
    void Drain() {
        for (auto [fd, text] : {std::pair{&m_outFd, &m_result.out}, std::pair{&m_reportFd, &m_result.report}}) {
            if (*fd < 0) continue;
            fcntl(*fd, F_SETFL, fcntl(*fd, F_GETFL) | O_NONBLOCK);
            char buf[8192];
            ssize_t got;
            while ((got = ::read(*fd, buf, sizeof buf)) > 0)
                text->append(buf, size_t(got));
            Close(*fd);
        }
    }

    bool Reap(int flags) {
        int status = 0;
        pid_t r = ::waitpid(m_pid, &status, flags);
        if (r != m_pid) return false;
        m_reaped = true;
        if (WIFEXITED(status)) m_result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) m_result.signal = WTERMSIG(status);
        return true;
    }

    void Kill() {
        if (m_reaped || m_pid <= 0) return;
        ::kill(-m_pid, SIGKILL);
        ::kill(m_pid, SIGKILL);
        Reap(0);
    }

    static void Close(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    ChildOptions m_options;
    std::chrono::steady_clock::time_point m_started;
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_outFd = -1, m_reportFd = -1;
    size_t m_reportRead = 0;
    ChildResult m_result;
};

// A function of this program in a child, to its end.
inline ChildResult RunInChild(const std::function<int()>& body, ChildOptions options = {}) {
    return ChildProcess(body, options).Wait();
}

// A program with its arguments, its standard output captured unless told otherwise.
inline ChildResult RunProgram(const std::vector<std::string>& argv, ChildOptions options = {Output::Capture}) {
    return ChildProcess(argv, options).Wait();
}

// A shell command line (test-controlled text only), its standard output captured unless told otherwise.
inline ChildResult RunShell(const std::string& command, ChildOptions options = {Output::Capture}) {
    return RunProgram({"/bin/sh", "-c", command}, options);
}

} // namespace testsupport
