#pragma once
#include <string>
#include <vector>

namespace drift {

// Shows the messages posted to PlayerNotices (damaged progress or game data) on the garage, one box
// after the other, each once. Installed by the program at start-up; it acts when "Main" has loaded.
class PlayerNoticeScreen {
public:
    static void Install();
    static void ShowNext(std::vector<std::string> keys);
};

} // namespace drift
