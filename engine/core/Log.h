#pragma once
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

// The one log of the process. Thread-safe; sinks are the console (stderr), an optional log file,
// and the onLogMessage listeners (the in-game console). Messages below the minimum level are dropped.
class Log {
public:
    using Listener = std::function<void(LogLevel, const std::string& message, const std::string& stackTrace)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message, std::string_view stackTrace = {});
    static void Write(LogLevel level, std::string_view message, std::string_view stackTrace = {});

    static void SetMinimumLevel(LogLevel level);
    static LogLevel MinimumLevel();
    static void SetConsoleEnabled(bool enabled);
    // Opens a new log file, first renaming an existing one to PATH.1 (replacing the older .1); lines
    // longer than limits::MAX_LOG_LINE are cut. Empty path closes it. False when it cannot be opened.
    static bool SetLogFile(const std::string& path);

    // Listeners are called on the thread that logged. The returned id removes it again.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    static const char* LevelName(LogLevel level);
    static bool ParseLevel(std::string_view text, LogLevel& out);
};

} // namespace engine
