/*
 * Works out what a ride is worth and how it compares with the track's target. The score comes from
 * distance and trick counts times the car's multiplier; the target comes from the track length and
 * an expected number of actions times a track multiplier; the two meet in Stars. With no race, car
 * or design data the lookups fall back to zeros, a multiplier of 1 or default settings.
 */
#include "game/cars/ScoresController.h"

#include <algorithm>

#include "game/cars/Car.h"
#include "game/design_data/DB.h"
#include "game/progress/UserDataController.h"
#include "game/race/GameController.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(ScoresController, DI::Injectable, db)

ScoresController::ScoresController() { DI::DependencyInjector::InjectObjectsInto(this); }

const JSONDataHolder* ScoresController::dataDcit() const { return db ? db->dataHolder() : nullptr; }

const TrackScoresSettings& ScoresController::trackScoresSettings() const {
    // Static, because the function returns a reference that must outlive the call.
    static const TrackScoresSettings defaults;
    const JSONDataHolder* data = dataDcit();
    return data ? data->trackScoresSettings : defaults;
}

drift::GameController* ScoresController::GameController() const { return drift::GameController::Instance(); }

int ScoresController::CurrentTrackNum() const {
    drift::GameController* gc = GameController();
    if (!gc) return 0;
    // The track being raced: the player's number moves on as soon as a race is won, and the result
    // screen must not see the next track's target.
    if (gc->currentTrackGenerationData().trackNum > 0) return gc->currentTrackGenerationData().trackNum;
    UserDataController* progress = gc->userData();
    return progress ? progress->currentTrack() : 0;
}

float ScoresController::GetPlayerCurrentScore() const {
    drift::GameController* gc = GameController();
    Car* car = gc ? gc->playerCar() : nullptr;
    if (!car) return 0;
    int actions = 0;
    for (const auto& [trick, count] : gc->tricksDone) actions += count;
    const auto& s = trackScoresSettings();
    return (car->totalRideLength * s.scoresPerMeter + s.scoresPerAction * float(actions)) * car->totalScoresMultiplier;
}

float ScoresController::GetTotalTrickScore(DrivingTricks /*trick*/) const {
    drift::GameController* gc = GameController();
    Car* car = gc ? gc->playerCar() : nullptr;
    return ScoresPerAction() * (car ? car->totalScoresMultiplier : 1.f);
}

// Each threshold reached adds one step; past the last, every tracksCountForNewStep tracks add
// another. With thresholds {5, 10}, a step of 0.5 and 10 tracks per new step, track 7 stops at i =
// 1 and gives 1.5, while track 25 has k = 2 + 15 / 10 = 3 and gives 2.5.
float ScoresController::TrackMultiplyer(const TrackScoresSettings& s, int trackNum) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires.
    int n = std::clamp(trackNum, 0, std::max(0, s.maxTrackNum));
    const auto& steps = s.trackNumsForTargetMult;
    for (size_t i = 0; i < steps.size(); ++i)
        if (n < steps[i]) return s.trackMultIncreaseStep * float(i) + 1;
    int last = steps.empty() ? 0 : steps.back();
    // A zero tracksCountForNewStep would divide by zero, so it ends the growth instead.
    int k = int(steps.size()) + (s.tracksCountForNewStep != 0 ? (n - last) / s.tracksCountForNewStep : 0);
    return s.trackMultIncreaseStep * float(k) + 1;
}

float ScoresController::GetTrackMultiplyer(int trackNum) const { return TrackMultiplyer(trackScoresSettings(), trackNum); }

float ScoresController::GetCurrentTrackMultiplyer() const { return GetTrackMultiplyer(CurrentTrackNum()); }

float ScoresController::GetTrackTargetScores() const {
    drift::GameController* gc = GameController();
    float length = gc ? gc->TotalTrackLength() : 0.f;
    const auto& s = trackScoresSettings();
    return ((length + s.trackLengthDelta) * s.scoresPerMeter + s.targetActionCount * s.scoresPerAction) *
           GetCurrentTrackMultiplyer();
}

// With thresholds 0.5 and 1 and a target of 200, a score of 99 gives 1 star, 100 gives 2 and 200
// gives 3.
int ScoresController::Stars(const TrackScoresSettings& s, float score, float target) {
    // A document with fewer than two thresholds treats the missing ones as unreachable.
    float first = s.scoresPartToStars.size() > 0 ? s.scoresPartToStars[0] : 1e30f;
    float second = s.scoresPartToStars.size() > 1 ? s.scoresPartToStars[1] : 1e30f;
    if (score < target * first) return 1;
    if (score < target * second) return 2;
    return 3;
}

int ScoresController::GetCurrentLevelScoresStars() const {
    return Stars(trackScoresSettings(), GetPlayerCurrentScore(), GetTrackTargetScores());
}

} // namespace drift
