#pragma once
#include "engine/math/Vector2.h"
#include "game/design_data/DesignRecords.h"

#include <functional>

#include <optional>

namespace drift {

class GameController;

// The autopilot's hands outside the race: it accepts the privacy dialog, takes the starter car when a
// video is ready, buys the cheapest next upgrade level once per garage visit (a video level costs no
// gems, so it comes first when a video is ready), and on the result screen watches the video when one
// is ready (the multiplied reward pays better) or else takes the plain reward. It presses the real
// buttons where they are on screen, like a player, and does not ride off while a video plays.
class AutopilotMenus {
public:
    struct Tap {
        engine::Vector2 position; // pixels from the bottom-left
        int holdFrames = 2;
    };

    // The next button to press this frame, if any.
    std::optional<Tap> NextTap(long frame, const GameController* gc);

    // True while a video started in the garage has not paid yet: the ride waits for it.
    bool waitingForVideo() const { return m_garageVideoFrame >= 0; }

    struct Upgrade {
        engine::Vector2 position; // the button's centre
        UpgradeType type = UpgradeType::Engine;
        bool video = false; // the level is bought by watching a video
    };
    // The cheapest next level the player can have now: paid in gems it can afford, or (when
    // `videoReady`) a video level, which costs no gems.
    static std::optional<Upgrade> CheapestNextUpgrade(bool videoReady);

private:
    std::optional<Tap> Press(long frame, engine::Vector2 at);
    void WaitForVideo(long frame, std::function<bool()> paid);

    long m_lastTapFrame = -100;
    const GameController* m_garageOf = nullptr;
    bool m_upgradeTried = false;
    long m_offerVideoFrame = -1;
    long m_garageVideoFrame = -1; // when the offer's or an upgrade's video was asked for
    std::function<bool()> m_garageVideoPaid;
    const GameController* m_resultOf = nullptr;
    long m_resultVideoFrame = -1;
};

} // namespace drift
