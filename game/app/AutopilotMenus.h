#pragma once
#include "engine/math/Vector2.h"

#include <optional>

namespace drift {

class GameController;

// The autopilot's hands outside the race: it accepts the privacy dialog, takes the starter car when a
// video is ready, buys the cheapest upgrade it can pay for in gems once per garage visit, and on the
// result screen watches the video when one is ready (the multiplied reward pays better) or else takes
// the plain reward. It presses the real buttons where they are on screen, like a player.
class AutopilotMenus {
public:
    struct Tap {
        engine::Vector2 position; // pixels from the bottom-left
        int holdFrames = 2;
    };

    // The next button to press this frame, if any.
    std::optional<Tap> NextTap(long frame, const GameController* gc);

    // The centre of the cheapest upgrade button the player can pay for in gems now.
    static std::optional<engine::Vector2> CheapestAffordableUpgrade();

private:
    std::optional<Tap> Press(long frame, engine::Vector2 at);

    long m_lastTapFrame = -100;
    const GameController* m_garageOf = nullptr;
    bool m_upgradeTried = false;
    long m_offerVideoFrame = -1;
    const GameController* m_resultOf = nullptr;
    long m_resultVideoFrame = -1;
};

} // namespace drift
