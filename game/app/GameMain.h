#pragma once
#include <string>
#include <vector>

namespace drift {

// The whole program behind main(): parse the command line, set up the engine and run.
// Returns the process exit code (0 done, 1 a start-up error, 2 a bad command line).
int GameMain(const std::vector<std::string>& args, const std::string& executablePath, const std::string& sourceAssets);

} // namespace drift
