#pragma once
// Races the player against ghosts. When a race starts, the best run kept for its road drives a
// see-through copy of that run's car by the run's recorded poses; on the daily road a friend's run,
// pasted as "replays/daily-YYYY-MM-DD-friend.drr", drives a second one in another tint. A ghost is
// only drawn: a copy of the car's renderers without its body, collider or scripts, tagged and layered
// as scenery; it draws no random numbers and is never ranked, so the race runs exactly as without it.
// Owned by the program's shell and added as an engine system in windowed runs only (nothing is drawn
// headless) and never while a replay plays.
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/platform/PlatformWindow.h"
#include "game/framework/DependencyInjector.h"
#include "game/replay/ReplayStore.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace drift {

class GameController;
class SettingsManager;

class GhostRace : public engine::EngineSystem, public DI::Injectable {
public:
    static constexpr engine::Color BEST_TINT{0.55f, 0.85f, 1.f, 0.5f};
    static constexpr engine::Color FRIEND_TINT{1.f, 0.55f, 0.15f, 0.5f};

    explicit GhostRace(std::filesystem::path dataDir) : m_store(std::move(dataDir)) {}

    DI::Dependency<SettingsManager> settingsManager; // asked for as each race starts

    struct Run {
        Replay replay;
        engine::Color tint;
        std::string what; // for the log: "the best run on track-3", "the friend's run of 2027-01-03"
    };
    // What a race on this road races against: the best run kept under `trackKey`, then on a daily road
    // (`dailyDate` not empty) the friend's run of that date. A file that is damaged, carries no poses
    // or ran on another road is passed over with a log line.
    static std::vector<Run> RunsFor(const ReplayStore& store, const std::string& trackKey,
                                    const std::string& dailyDate, std::uint64_t roadHash);

    void BeforeUpdate() override;

    DI_DECLARE_DEPENDENCIES();

private:
    void Spawn(GameController& gc, const Run& run);

    ReplayStore m_store;
    // A handle, not an address: the next race's controller may be made where this one was.
    engine::Ref<GameController> m_watched;
};

} // namespace drift
