#pragma once

namespace engine {

namespace detail {
struct TimeState {
    float deltaTime = 0, unscaledDelta = 0;
    double unscaledDeltaExact = 0; // the frame's delta as the loop handed it in
    double gameTime = 0, realTime = 0, fixedTime = 0, fixedAccumulator = 0;
    long frameCount = 0;
    float timeScale = 1, fixedDelta = 0.02f;
    bool inFixedStep = false;
};
} // namespace detail

// The one clock. The application loop advances it; everything else reads it.
// Headless runs advance both clocks by exactly 1/60 s a frame so runs are reproducible.
class Time {
public:
    static float deltaTime() { return s.deltaTime; }           // scaled
    static float unscaledDeltaTime() { return s.unscaledDelta; }
    static float time() { return float(s.gameTime); }          // scaled game time
    static double timeAsDouble() { return s.gameTime; }
    static float realtimeSinceStartup() { return float(s.realTime); }
    static double realtimeAsDouble() { return s.realTime; }
    static long frameCount() { return s.frameCount; }
    static float timeScale() { return s.timeScale; }
    static void setTimeScale(float scale) { s.timeScale = scale < 0 ? 0 : scale; }
    static float fixedDeltaTime() { return s.fixedDelta; }
    static void setFixedDeltaTime(float dt) { s.fixedDelta = dt; }
    static float fixedTime() { return float(s.fixedTime); }
    static bool inFixedTimeStep() { return s.inFixedStep; }

    // Loop side.
    static void BeginFrame(double unscaledDelta);
    static void BeginFixedStep();
    static void EndFixedStep() { s.inFixedStep = false; }
    static double fixedAccumulator() { return s.fixedAccumulator; }
    static double unscaledDeltaAsDouble() { return s.unscaledDeltaExact; }
    static void Reset();
    // The whole clock, taken and put back: a replayed race starts on the clock its recording started on.
    using State = detail::TimeState;
    static State Snapshot() { return s; }
    static void Restore(const State& state) { s = state; }

private:
    static inline detail::TimeState s{};
};

} // namespace engine
