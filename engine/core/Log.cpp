/*
 * Filters each message by level, cuts overlong text, then writes it to stderr, the log file and
 * the listeners, in that order. One shared state holds the settings, the open file and the
 * listener list. Its mutex is held for the whole write, listeners included, so messages from
 * different threads follow one another.
 */
#include "engine/core/Log.h"

#include "engine/core/DataLimits.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace engine {

namespace {
struct LogState {
    // Recursive because listeners run while it is held and may call back into Log on the same
    // thread.
    std::recursive_mutex mutex;
    LogLevel minLevel = LogLevel::Info;
    bool console = true;
    std::FILE* file = nullptr;
    std::vector<std::pair<int, Log::Listener>> listeners;
    int nextId = 1;
    bool inListener = false;
};
LogState& State() {
    // Built on first use, so logging from another file's static initialiser works too.
    static LogState s;
    return s;
}
} // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

// On an unknown name out keeps its old value.
bool Log::ParseLevel(std::string_view text, LogLevel& out) {
    if (text == "info") out = LogLevel::Info;
    else if (text == "warning") out = LogLevel::Warning;
    else if (text == "error") out = LogLevel::Error;
    else return false;
    return true;
}

void Log::Info(std::string_view m) { Write(LogLevel::Info, m); }
void Log::Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Log::Error(std::string_view m, std::string_view st) { Write(LogLevel::Error, m, st); }

namespace {
// A record quoted whole into a line (megabytes of a damaged save) must not flood the log or the console.
std::string_view Cut(std::string_view text, std::string& storage) {
    // The result views either text or storage, so both must outlive it.
    if (text.size() <= limits::MAX_LOG_LINE) return text;
    storage = Excerpt(text, limits::MAX_LOG_LINE) + " (" + std::to_string(text.size()) + " bytes, cut)";
    return storage;
}
} // namespace

void Log::Write(LogLevel level, std::string_view fullMessage, std::string_view fullStackTrace) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Levels compare by number: with a minimum of Warning (1), Info (0) is dropped and Warning
    // stays.
    if (level < s.minLevel) return;
    std::string cutMessage, cutStack;
    std::string_view message = Cut(fullMessage, cutMessage), stackTrace = Cut(fullStackTrace, cutStack);
    const char* tag = level == LogLevel::Info ? "[I] " : (level == LogLevel::Warning ? "[W] " : "[E] ");
    if (s.console) {
        // The length is passed along because a string_view need not end in a zero byte.
        std::fprintf(stderr, "%s%.*s\n", tag, int(message.size()), message.data());
        if (!stackTrace.empty()) std::fprintf(stderr, "%.*s\n", int(stackTrace.size()), stackTrace.data());
    }
    if (s.file) {
        std::fprintf(s.file, "%s%.*s\n", tag, int(message.size()), message.data());
        if (!stackTrace.empty()) std::fprintf(s.file, "%.*s\n", int(stackTrace.size()), stackTrace.data());
        // Flushed per message, so lines already logged survive a crash of the process.
        std::fflush(s.file);
    }
    // A listener that logs must not recurse into the listeners.
    if (s.inListener || s.listeners.empty()) return;
    s.inListener = true;
    std::string msg(message), st(stackTrace);
    // A copy, so a listener can add or remove listeners without upsetting this loop; one removed
    // midway still gets this message.
    auto listeners = s.listeners;
    for (auto& [id, l] : listeners) {
        // A throwing listener must not keep the others from being called or leave inListener set.
        try {
            l(level, msg, st);
        } catch (...) {
        }
    }
    s.inListener = false;
}

void Log::SetMinimumLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().minLevel = level;
}
LogLevel Log::MinimumLevel() {
    std::lock_guard lock(State().mutex);
    return State().minLevel;
}
void Log::SetConsoleEnabled(bool enabled) {
    std::lock_guard lock(State().mutex);
    State().console = enabled;
}

bool Log::SetLogFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    if (path.empty()) return true;
    // The previous run's log is kept: after a crash it is the one that tells what happened.
    std::error_code ec;
    // Passing ec keeps a failed rename from throwing; the open below then truncates the old log.
    if (std::filesystem::exists(path, ec)) std::filesystem::rename(path, path + ".1", ec);
    // Never through a link planted under the log's name, and never into a FIFO (that would block).
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    struct stat st {};
    // Checks the opened descriptor, not the path, so the answer holds for the very file that will
    // be written.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    // Non-blocking mode was wanted for the open alone; writes go back to blocking.
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    s.file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
    // Once fdopen succeeds, fclose closes the descriptor too; if it fails, the descriptor is still
    // ours to close.
    if (!s.file && fd >= 0) ::close(fd);
    return s.file != nullptr;
}

int Log::AddListener(Listener listener) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Ids count upwards and aren't handed out again after a removal, so an old id can't remove a
    // newer listener.
    int id = s.nextId++;
    s.listeners.emplace_back(id, std::move(listener));
    return id;
}

void Log::RemoveListener(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.listeners, [id](auto& p) { return p.first == id; });
}

} // namespace engine
