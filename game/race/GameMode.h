#pragma once

namespace drift {

// How a track is played. Stored in the track record as its integer value; there are no members 1 and 2.
enum class GameMode : int { OneWay = 0, BonusLvl = 3 };

} // namespace drift
