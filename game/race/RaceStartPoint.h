#pragma once
#include "engine/core/Time.h"

namespace drift {

// Where a race's randomness and clock are pinned, so the same race can be started again (a replay):
// the generator is seeded afresh once the race scene has its road (generated or read back) and again at the start
// press, and the clock is taken at the start press.
struct RaceStartPoint {
    unsigned loadSeed = 0;
    unsigned raceSeed = 0;
    engine::Time::State clock;
};

} // namespace drift
