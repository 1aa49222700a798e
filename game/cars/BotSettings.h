#pragma once

namespace drift {

// What the race controller decides for one bot when it spawns it.
struct BotSettings {
    float spawnBotPositionTrackPart = 0; // spline parameter where the bot is placed
    float botMaxSpeedPartOfPlayerSpeed = 0;
    float initialSide = 1; // +1 right of the road direction, -1 left
    // Kept for the design record's shape; they do not change how a bot drives.
    float maxForwardDistance = 200;
    float maxBackDistance = 200;
    bool isReversed = false;
};

} // namespace drift
