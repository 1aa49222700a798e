#pragma once
// Plays a replay in the running game: the race scene is built from the replay's road seed, car,
// colour and upgrades (in a progress that lives only in memory: the game's preference store must be
// a memory one while a replay plays), started with the recorded seeds and clock, and fed the recorded
// frame deltas, presses, releases and pause toggles; at the recorded end the result is compared.
// ReplaySession plays several in turn in one booted game (see there for a verifier's use).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/platform/PlatformWindow.h"
#include "game/replay/Replay.h"

namespace drift {

class GameController;

struct ReplayVerdict {
    enum class Kind { Pending, Error, Match, Mismatch };
    Kind kind = Kind::Pending;
    std::string error;    // Error: why the replay was refused or could not be played
    std::string field;    // Mismatch: the first field that differs, in summary order
    std::string recorded; // as JSON values
    std::string replayed;
    RaceOutcome outcome;  // what the replay gave

    // The verdict line: {"replay":"match"} or {"replay":"mismatch","field":…,"recorded":…,"replayed":…}.
    std::string Line() const;
};

class ReplayPlayer : public engine::EngineSystem {
public:
    ReplayPlayer(const std::string& bytes, const std::string& designDocument);

    bool ready() const { return m_replay.has_value() && m_verdict.kind == ReplayVerdict::Kind::Pending; }
    bool done() const { return m_verdict.kind != ReplayVerdict::Kind::Pending; }
    const ReplayVerdict& verdict() const { return m_verdict; }
    const Replay* replay() const { return m_replay ? &*m_replay : nullptr; }

    // The frame clock: the recorded delta for each race frame, the measured one before and after.
    double NextDelta(double measured);
    // The scripted finger: true to hold it down at `position` (pixels from the bottom-left) this frame.
    bool Held(engine::Vector2& position);
    // Told once, in the frame the race ended (the race controller still there), or with none when the
    // replay could not be played to its end.
    std::function<void(const GameController*, const ReplayVerdict&)> onRaceEnded;

    void BeforeUpdate() override;
    void Render() override;

    static constexpr long MAX_FRAMES_TO_START = 60 * 120;
    static constexpr long SETTLE_FRAMES = 30;

private:
    enum class Phase { Setup, Garage, Pressing, Racing, Done };
    bool Reading(long raceFrame) const;
    void ApplyProgress();
    void Finish(const GameController& gc, bool finished);
    void Fail(std::string why);

    std::optional<Replay> m_replay;
    ReplayVerdict m_verdict;
    Phase m_phase = Phase::Setup;
    bool m_progressSet = false;
    long m_waited = 0;
    long m_readyFrames = 0;
    std::size_t m_botsSeen = 0;
    long m_frame = 0; // the race frame last rendered
    std::vector<bool> m_readings;           // what the steering panel read, per race frame
    std::vector<bool> m_pressRight;         // the side of the press that reading belongs to
    std::vector<long> m_pauseToggles;
    std::size_t m_nextToggle = 0;
    std::uint64_t m_trace = 0;
    const GameController* m_watched = nullptr;
};

} // namespace drift
