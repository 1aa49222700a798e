/*
 * Decides whether a submitted daily replay counts. Refusal compares what the replay states about
 * itself with the day and the daily settings from the design document, and Verify plays it in the
 * simulation only after those checks have passed. The outcome is a run with its score, a reason
 * for refusal, or an interruption.
 */
#include "SimulationVerifier.h"

#include "game/app/HeadlessReplayer.h"
#include "game/race/DailyChallenge.h"
#include "game/replay/Replay.h"

namespace drift::server {

SimulationVerifier::SimulationVerifier(const std::filesystem::path& assets,
                                       const std::filesystem::path& scratchDir)
    : m_replayer(std::make_unique<HeadlessReplayer>(assets, scratchDir)) {
    JSONDataHolder data;
    if (!ParseDesignDocument(m_replayer->designDocument(), data)) m_daily = data.dailyChallenge;
}

// Defined here because unique_ptr needs the complete HeadlessReplayer, which the header only
// declares.
SimulationVerifier::~SimulationVerifier() = default;

std::string SimulationVerifier::Refusal(const std::string& date, const std::string& bytes) const {
    auto day = DailyChallenge::ParseDate(date);
    if (!day) return "not a date";
    std::string error;
    auto replay = ReplayCodec::Decode(bytes, error);
    if (!replay) return "the replay cannot be read: " + error;
    const Replay& r = *replay;
    if (r.simulationId != m_replayer->simulationId()) return "the replay is of another build of the game";
    // The replay stores the day plus one, leaving 0 for races outside the daily challenge: day 100
    // is stored as 101.
    if (r.dailyDay == 0) return "the replay is not of a daily challenge";
    if (r.dailyDay - 1 != *day) return "the replay is of another day's challenge";
    if (r.roadSeed != DailyChallenge{*day, m_daily}.RoadSeed() || r.trackNum != m_daily.trackSettingsNum)
        return "the replay is not of the day's road";
    std::vector<Replay::Upgrade> upgrades = {
        {0, m_daily.engineLvl}, {1, m_daily.wheelsLvl}, {2, m_daily.turboLvl}};
    // Compared by position, so the same upgrades in another order are refused. A size mismatch
    // keeps the loop from starting, so it can't index past the shorter list.
    bool sameUpgrades = r.upgrades.size() == upgrades.size();
    for (std::size_t i = 0; sameUpgrades && i < upgrades.size(); ++i)
        sameUpgrades = r.upgrades[i].type == upgrades[i].type && r.upgrades[i].level == upgrades[i].level;
    if (r.carId != m_daily.carId || r.colorId != m_daily.colorId || !sameUpgrades)
        return "the replay is not of the day's car";
    // Both limits work out to 60000 ticks a second, so a frame at 60 Hz is 1000 ticks.
    for (std::uint32_t ticks : r.deltaTicks)
        if (ticks < MIN_FRAME_TICKS || ticks > MAX_FRAME_TICKS)
            return "a frame's time is outside 1/240..1/15 s";
    if (!r.outcome.finished) return "the race was not finished";
    return {};
}

VerifyOutcome SimulationVerifier::Verify(const std::string& date, const std::string& replay,
                                         const std::function<bool()>& stop) {
    VerifyOutcome out;
    out.reason = Refusal(date, replay);
    if (!out.reason.empty()) return out;
    bool stopped = false;
    // A stop is remembered once seen, so the default case can tell a run cut short from one that
    // failed to play. An empty stop function never interrupts.
    ReplayVerdict v = m_replayer->Play(replay, [&] { return stopped = stopped || (stop && stop()); });
    switch (v.kind) {
    case ReplayVerdict::Kind::Match:
        out.run = VerifiedRun{v.outcome.score};
        break;
    case ReplayVerdict::Kind::Mismatch:
        out.reason = "the replay plays to another result (its " + v.field + " differs)";
        break;
    default:
        out.interrupted = stopped;
        out.reason = v.error.empty() ? "the replay could not be played" : v.error;
        break;
    }
    return out;
}

} // namespace drift::server
