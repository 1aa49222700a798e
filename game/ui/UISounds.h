#pragma once

namespace engine {
class Button;
}

namespace drift {

// The interface's sounds, on the UI bus (they keep playing while the game is paused or slowed).
// Install once at start-up: from then on every button clicks.
class UISounds {
public:
    static void Install();
    static void Uninstall();

    static void PlayClick();
    // The result screen's stars pop one by one, each a step higher (index 0, 1, 2).
    static void PlayStarPop(int starIndex);
    // One tick of a counting gem total.
    static void PlayGemTick();
    // A reward is claimed.
    static void PlayClaim();

private:
    static void OnAnyButtonClick(engine::Button* button);
};

} // namespace drift
