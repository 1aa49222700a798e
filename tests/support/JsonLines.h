#pragma once
// The JSON lines a run printed (the autopilot's race summaries, a replay's verdict): every line of
// `out` that starts with `prefix`, parsed.
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<nlohmann::json> JsonLines(const std::string& out, const std::string& prefix = "{") {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

} // namespace testsupport
