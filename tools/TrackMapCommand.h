#pragma once
#include <string>
#include <vector>

// `driftrails-tool track-map --track N [--seed S] [--assets DIR] --out FILE.png`: generates the track for
// number N (no save is read or written) and draws it from above for designers.
int TrackMapCommand(const std::vector<std::string>& args);
