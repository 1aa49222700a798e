#pragma once
#include <functional>
#include <string>

#include "engine/platform/PlatformWindow.h"

namespace drift {

class GameController;

// Watches the race controllers the scenes bring and writes one JSON line per finished race (track,
// mode, stars, score, place, health, gems, tricks, whether the race's save reached the disk, game
// seconds from the start press) for designers and balance runs. `onRaceReported` is told the number of races so far.
class RaceSummary : public engine::EngineSystem {
public:
    explicit RaceSummary(unsigned seed) : m_seed(seed) {}

    std::function<void(const std::string& line)> writeLine;
    std::function<void(int races)> onRaceReported;

    int races() const { return m_races; }
    void Render() override; // after LateUpdate: every component of the frame has run

    static std::string FormatLine(const GameController& gc, int race, float seconds, bool advanced, bool saved,
                                  unsigned seed);

private:
    const GameController* m_watched = nullptr;
    bool m_reported = false;
    bool m_racing = false;
    float m_startTime = 0;
    int m_trackAtStart = 0;
    int m_races = 0;
    unsigned m_seed;
};

} // namespace drift
