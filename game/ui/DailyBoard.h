#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/platform/GameServices.h"

namespace drift {

// The day's board as the daily screens show it: the best few and the player's own place, loaded
// through the game services without waiting on them, and what the server made of the last attempt.
class DailyBoard {
public:
    static constexpr int TOP_COUNT = 5;

    enum class State { Idle, Loading, Shown, Empty, Offline };

    struct Line {
        std::string rank, name, score;
        bool own = false;
        std::string run; // the entry's verified run, whose replay is its ghost
    };

    // Asks for the day's board; `changed` runs on the main thread once it has arrived. An answer to an
    // earlier Load, or one that comes after this board is gone, is dropped.
    void Load(const std::string& date, std::function<void()> changed);
    State state() const { return m_state; }
    const std::vector<Line>& lines() const { return m_lines; }
    // The localized line for the state (loading, offline, empty), or "" while the board is shown.
    std::string StatusText() const;

    // A daily attempt has ended: a finished one goes to the server, whose verdict becomes the result
    // screen's line; an unfinished one leaves no line.
    static void OnAttemptRecorded(const std::string& date, bool finished, std::vector<std::uint8_t> replay,
                                  long long score);
    // The short line about the last attempt ("" when there is none).
    static std::string AttemptText();
    static std::string VerdictText(const engine::DailyRunVerdict& verdict);
    // Raised when the line about the last attempt has changed.
    static engine::Event<>& onAttemptChanged();
    static void ResetForTests();

private:
    void Fill(const std::vector<engine::LeaderboardScore>& scores);

    State m_state = State::Idle;
    std::vector<Line> m_lines;
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
    int m_request = 0;
};

} // namespace drift
