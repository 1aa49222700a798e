#pragma once

namespace drift {

// The phases of one race; there is no way back, the next race is a new scene load.
enum class GameState : int { Prestart = 0, Racing = 1, RaceFinished = 2 };

} // namespace drift
