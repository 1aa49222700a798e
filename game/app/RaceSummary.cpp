/*
 * Turns each finished race into one line of JSON. Render polls the current GameController every
 * frame: it notes time and track when racing is first seen, and on the finish builds the line
 * through FormatLine and hands it to the callbacks. The flags belong to the watched controller and
 * restart with a new one, while the race count runs on.
 */
#include "game/app/RaceSummary.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Time.h"
#include "game/cars/Car.h"
#include "game/cars/ScoresController.h"
#include "game/progress/TryCatchPrefs.h"
#include "game/progress/UserDataController.h"
#include "game/race/GameController.h"

namespace drift {

std::string RaceSummary::FormatLine(const GameController& gc, int race, float seconds, bool advanced, bool saved, unsigned seed) {
    const Car* car = gc.playerCar();
    const auto& tricks = gc.tricksDone;
    // A trick never done has no entry in the map and counts as 0.
    auto trick = [&](DrivingTricks t) {
        auto it = tricks.find(t);
        return it == tricks.end() ? 0 : it->second;
    };
    char buf[512];
    // Daily wins over the mode, and anything but BonusLvl reads OneWay. Without a player car,
    // place and hp are 0; health below zero is also written as 0. Seconds are rounded to whole
    // hundredths and split as integers, so 83.456 becomes 8346 and prints 83.46, with a point in
    // any locale.
    std::snprintf(buf, sizeof buf,
                  "{\"race\":%d,\"track\":%d,\"mode\":\"%s\",\"road\":\"%s\",\"stars\":%d,\"score\":%ld,\"target\":%ld,\"place\":%d,"
                  "\"hp\":%d,\"gems\":%d,\"tricks\":{\"CloseCall\":%d,\"NearMiss\":%d,\"Ball\":%d,\"Zombie\":%d},"
                  "\"advanced\":%s,\"saved\":%s,\"seconds\":%ld.%02ld,\"seed\":%u}",
                  race, gc.currentTrackGenerationData().trackNum,
                  gc.isDaily() ? "Daily" : gc.currentGameMode() == GameMode::BonusLvl ? "BonusLvl" : "OneWay",
                  RoadHash(gc.currentTrackGenerationData()).c_str(),
                  gc.scoresController->GetCurrentLevelScoresStars(),
                  std::lround(gc.scoresController->GetPlayerCurrentScore()),
                  std::lround(gc.scoresController->GetTrackTargetScores()), car ? car->Place() : 0,
                  car ? std::max(0, int(std::lround(car->currentHP()))) : 0, gc.collectedGemsCount,
                  trick(DrivingTricks::CloseCall), trick(DrivingTricks::NearMiss), trick(DrivingTricks::Ball),
                  trick(DrivingTricks::Zombie), advanced ? "true" : "false", saved ? "true" : "false", std::lround(seconds * 100) / 100,
                  std::lround(seconds * 100) % 100, seed);
    return buf;
}

void RaceSummary::Render() {
    GameController* gc = GameController::Instance();
    if (!gc) return;
    if (gc != m_watched) {
        m_watched = gc;
        m_reported = false;
        m_racing = false;
    }
    UserDataController* progress = gc->userData();
    if (!m_racing && gc->currentState() == GameState::Racing) {
        m_racing = true;
        m_startTime = engine::Time::time();
        m_trackAtStart = progress ? progress->currentTrack() : 0;
    }
    // The finished state can last many frames; the flag set next keeps it to one line per
    // controller.
    if (m_reported || gc->currentState() != GameState::RaceFinished) return;
    m_reported = true;
    ++m_races;
    // A finish with no racing frame seen reports 0 seconds.
    float seconds = m_racing ? engine::Time::time() - m_startTime : 0.f;
    // Progress at track 7 on the start and 8 now counts as advanced; a replayed older track leaves
    // it at 7, so false.
    bool advanced = progress && progress->currentTrack() > m_trackAtStart;
    // The finish is a save point that runs before this frame's report: its commit is the one told here.
    bool saved = TryCatchPrefs::LastCommitSucceeded();
    std::string line = FormatLine(*gc, m_races, seconds, advanced, saved, m_seed);
    if (writeLine) writeLine(line);
    if (onRaceReported) onRaceReported(m_races);
}

} // namespace drift
