#pragma once
// Messages for the player that come up from below the interface (a save record that could not be read,
// damaged game data). Lower folders post a text key once; the application shell shows each once when a
// screen can carry it. Main thread only.
#include <string>
#include <vector>

namespace drift {

class PlayerNotices {
public:
    static constexpr const char* PROGRESS_DAMAGED = "notice_progress_damaged";
    static constexpr const char* GAME_DATA_DAMAGED = "notice_game_data_damaged";
    static constexpr const char* PROGRESS_NOT_SAVED = "notice_progress_not_saved";
    static constexpr const char* PROGRESS_PARTLY_DAMAGED = "notice_progress_partly_damaged";

    // A key posted again before it is taken is kept once.
    static void Post(const std::string& textKey);
    // The posted keys in order; the list is emptied.
    static std::vector<std::string> Take();
    static bool Pending(const std::string& textKey);
    static bool Any();
    static void ResetForTests();
};

} // namespace drift
