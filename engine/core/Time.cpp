/*
 * Advances the shared clock: BeginFrame banks scaled time in the accumulator, and BeginFixedStep
 * withdraws one fixed step from it.
 */
#include "engine/core/Time.h"

namespace engine {

void Time::BeginFrame(double unscaledDelta) {
    s.unscaledDeltaExact = unscaledDelta;
    s.unscaledDelta = float(unscaledDelta);
    // Multiplied in double, and only then narrowed.
    s.deltaTime = float(unscaledDelta * s.timeScale);
    s.realTime += unscaledDelta;
    s.gameTime += unscaledDelta * s.timeScale;
    s.fixedAccumulator += unscaledDelta * s.timeScale;
    ++s.frameCount;
}

void Time::BeginFixedStep() {
    s.fixedAccumulator -= s.fixedDelta;
    s.fixedTime += s.fixedDelta;
    s.inFixedStep = true;
}

void Time::Reset() { s = detail::TimeState{}; }

} // namespace engine
