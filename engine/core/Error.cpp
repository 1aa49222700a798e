/*
 * Turns exceptions into log text and records where an Error was made. The functions that read the
 * exception in flight rethrow it to learn its type, so they need an active handler; without one
 * the bare throw ends in std::terminate. LogCurrentException joins the description with the stack,
 * which is empty for anything but an Error.
 */
#include "engine/core/Error.h"

#include <cstdlib>
#include <cxxabi.h>
#ifndef __EMSCRIPTEN__
#include <execinfo.h>
#endif
#include <memory>
#include <typeinfo>

#include "engine/core/Log.h"

namespace engine {

std::string Demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    // A name the demangler rejects comes back unchanged.
    return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

std::string CaptureStackTrace(int skip) {
#ifdef __EMSCRIPTEN__
    (void)skip; // the browser's console shows the stack of an uncaught error itself
    return {};
#else
    void* frames[32];
    int n = backtrace(frames, 32);
    std::unique_ptr<char*, void (*)(void*)> syms(backtrace_symbols(frames, n), std::free);
    std::string out;
    if (!syms) return out;
    // Frame 0 is this function, so the constructor's skip of 1 starts at frame 2, past the
    // constructor itself.
    for (int i = skip + 1; i < n; ++i) {
        std::string line = syms.get()[i];
        // "binary(mangled+0x12) [0x...]" -> demangle the symbol part
        auto open = line.find('('), plus = line.find('+', open);
        // An empty symbol, as in "binary(+0x12)", fails the last test and keeps its raw line.
        if (open != std::string::npos && plus != std::string::npos && plus > open + 1)
            line = Demangle(line.substr(open + 1, plus - open - 1).c_str());
        out += "  at " + line + "\n";
    }
    return out;
#endif
}

Error::Error(const std::string& message) : std::runtime_error(message), m_stack(CaptureStackTrace(1)) {}

std::string DescribeException(const std::exception& e) {
    return Demangle(typeid(e).name()) + ": " + e.what();
}

std::string DescribeCurrentException() {
    try {
        throw;
    } catch (const std::exception& e) {
        return DescribeException(e);
    } catch (...) {
        return "unknown exception";
    }
}

std::string CurrentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

std::string CurrentExceptionStack() {
    try {
        throw;
    } catch (const Error& e) {
        return e.stackTrace();
    } catch (...) {
        return {};
    }
}

void LogCurrentException(const std::string& context) {
    try {
        // The rethrows inside the helpers leave the outer exception current, so both calls see the
        // same one.
        Log::Error(context + DescribeCurrentException(), CurrentExceptionStack());
    } catch (...) {
    }
}

} // namespace engine
