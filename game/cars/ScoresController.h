#pragma once
#include "game/framework/DependencyInjector.h"
#include "game/cars/DrivingTricks.h"
#include "game/design_data/DesignRecords.h"

namespace drift {

class DB;
class GameController;

// Score arithmetic of a race: distance ridden and tricks done, the track's target and the 1..3 stars.
// Holds no state: every call reads the live race controller, its player car and the design data.
class ScoresController : public DI::Injectable {
public:
    ScoresController();

    DI::Dependency<DB> db;

    // The design scoring record; the record's defaults while nothing is loaded.
    const TrackScoresSettings& trackScoresSettings() const;
    float ScoresPerMeter() const { return trackScoresSettings().scoresPerMeter; }
    float ScoresPerAction() const { return trackScoresSettings().scoresPerAction; }
    const JSONDataHolder* dataDcit() const;
    drift::GameController* GameController() const;

    float GetPlayerCurrentScore() const;
    float GetTotalTrickScore(DrivingTricks trick) const;
    float GetTrackTargetScores() const;
    float GetTrackMultiplyer(int trackNum) const;
    float GetCurrentTrackMultiplyer() const;
    int GetCurrentLevelScoresStars() const;

    // The pure rules, for a given scoring record.
    static float TrackMultiplyer(const TrackScoresSettings& s, int trackNum);
    static int Stars(const TrackScoresSettings& s, float score, float target);

    DI_DECLARE_DEPENDENCIES();

private:
    int CurrentTrackNum() const;
};

} // namespace drift
