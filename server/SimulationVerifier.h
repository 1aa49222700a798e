#pragma once
#include "ReplayVerifier.h"
#include "game/design_data/DesignRecords.h"

#include <filesystem>
#include <memory>

namespace drift {
class HeadlessReplayer;
}

namespace drift::server {

// Verifies a daily run by playing its replay in the game's own simulation, headless, in this process
// (the game boots at the first replay and is reused for the next). A run counts only when the replay
// is of this build's simulation, of that day's challenge (date, road, car, colour, upgrades), every
// frame's time lies within 1/240..1/15 s, the race was finished, and playing it again gives exactly the
// summary it carries; the score is then the replayed one.
class SimulationVerifier : public ReplayVerifier {
public:
    static constexpr std::uint32_t MIN_FRAME_TICKS = 250;  // 1/240 s in replay ticks
    static constexpr std::uint32_t MAX_FRAME_TICKS = 4000; // 1/15 s

    SimulationVerifier(const std::filesystem::path& assets, const std::filesystem::path& scratchDir);
    ~SimulationVerifier() override;

    VerifyOutcome Verify(const std::string& date, const std::string& replay,
                         const std::function<bool()>& stop) override;

    // The checks made before playing: empty when the replay may be played for `date`, else why not.
    std::string Refusal(const std::string& date, const std::string& replay) const;

private:
    std::unique_ptr<HeadlessReplayer> m_replayer;
    DailyChallengeSettings m_daily;
};

} // namespace drift::server
