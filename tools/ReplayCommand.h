#pragma once
#include <string>
#include <vector>

// `driftrails-tool replay show FILE` prints a replay as readable JSON (header, summary, inputs);
// `driftrails-tool replay pack JSON OUT` writes a replay from such JSON, checked as a recorded one is.
int ReplayCommand(const std::vector<std::string>& args);
