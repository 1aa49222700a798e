#pragma once
#include <exception>
#include <stdexcept>
#include <string>

namespace engine {

// Configuration and programming errors carry a fixed message; the frame loop catches them at the
// engine-callback boundary, logs them and goes on. The stack is captured where the error is made.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message);
    const std::string& stackTrace() const { return m_stack; }

private:
    std::string m_stack;
};

// "Type: message" for any caught exception (type demangled), and the stack when it is known.
std::string DescribeException(const std::exception& e);
std::string DescribeCurrentException();
// The exception in flight's own message (what()), or "unknown error" for one that is no std::exception.
std::string CurrentExceptionMessage();
std::string CurrentExceptionStack();
std::string CaptureStackTrace(int skip = 1);
std::string Demangle(const char* mangled);

// Logs the exception in flight as an error, prefixed by context. Never throws.
void LogCurrentException(const std::string& context = {});

// Runs f where a throwing callback must not stop its caller (a frame, an event, a timer): what f
// throws is logged, prefixed by context, and swallowed. Returns whether f ran to its end.
template <class F> bool GuardedCall(F&& f, const std::string& context = {}) noexcept {
    try {
        f();
        return true;
    } catch (...) {
        LogCurrentException(context);
        return false;
    }
}

} // namespace engine
