#pragma once
#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

// Runs a command through the shell (test-controlled arguments only) and collects stdout and the
// exit code; stderr goes to a file beside it.
struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string lastLine() const {
        auto end = out.find_last_not_of('\n');
        if (end == std::string::npos) return {};
        auto start = out.rfind('\n', end);
        return out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
    }
};

inline ProcessResult RunProcess(const std::string& command) {
    ProcessResult r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
