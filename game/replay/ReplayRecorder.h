#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/platform/PlatformWindow.h"
#include "game/replay/GhostPath.h"
#include "game/replay/Replay.h"

namespace drift {

class GameController;

// Watches the race controllers the scenes bring and records each race that starts, from the start
// press to its end (finish, wreck, or leaving the race): each frame's delta as the simulation consumed
// it, the steering panel's presses and releases, pause toggles, the car's poses (for a ghost) and the
// result. `onReplay` is handed
// every finished recording. Owned by the program's shell, added as an engine system.
class ReplayRecorder : public engine::EngineSystem {
public:
    ReplayRecorder(unsigned sessionSeed, std::uint64_t simulationId) : m_sessionSeed(sessionSeed), m_simulationId(simulationId) {}

    std::function<void(const Replay&)> onReplay;

    void BeforeUpdate() override;
    void Render() override;
    // A race still running when the program quits is recorded as left.
    void Finish();

    // The result and path hash of a race as it stands (also what a replay compares against).
    static RaceOutcome OutcomeOf(const GameController& gc, long raceFrame, bool finished, std::uint64_t trace);
    static std::uint64_t TraceStep(std::uint64_t trace, const GameController& gc);
    static Replay HeaderOf(const GameController& gc, unsigned sessionSeed, std::uint64_t simulationId);

private:
    void End(bool finished);
    // The poses due by this frame, placed between the last frame's car and this one's.
    void SamplePoses(const GameController& gc);

    unsigned m_sessionSeed;
    std::uint64_t m_simulationId;
    const GameController* m_watched = nullptr;
    std::optional<Replay> m_replay;
    long m_frame = 0;
    bool m_input = false;
    bool m_paused = false;
    std::uint32_t m_frameTicks = 0;
    std::uint64_t m_trace = 0;
    RaceOutcome m_last;
    double m_lastPoseTime = 0;
    GhostPath::Placement m_lastPlacement;
};

} // namespace drift
