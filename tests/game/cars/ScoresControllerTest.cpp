#include <gtest/gtest.h>

#include "DrivingFixture.h"
#include "game/cars/ScoresController.h"

using drift::ScoresController;

namespace {

TEST(ScoresRulesTest, TrackMultiplierRisesByStepsThenEveryFewTracks) {
    drift::TrackScoresSettings s;
    s.trackNumsForTargetMult = {3, 6};
    s.trackMultIncreaseStep = 0.5f;
    s.tracksCountForNewStep = 4;
    s.maxTrackNum = 14;
    struct {
        int track;
        float mult;
    } cases[] = {{-5, 1.0f}, {0, 1.0f}, {2, 1.0f}, {3, 1.5f}, {5, 1.5f}, {6, 2.0f}, {9, 2.0f},
                 {10, 2.5f}, {13, 2.5f}, {14, 3.0f}, {200, 3.0f}};
    for (auto c : cases) EXPECT_FLOAT_EQ(ScoresController::TrackMultiplyer(s, c.track), c.mult) << c.track;
    s.tracksCountForNewStep = 0; // no further steps past the list
    EXPECT_FLOAT_EQ(ScoresController::TrackMultiplyer(s, 14), 2.0f);
}

TEST(ScoresRulesTest, StarThresholdsAreStrictlyBelow) {
    drift::TrackScoresSettings s;
    s.scoresPartToStars = {0.5f, 0.8f};
    EXPECT_EQ(ScoresController::Stars(s, 0, 1000), 1);
    EXPECT_EQ(ScoresController::Stars(s, 499, 1000), 1);
    EXPECT_EQ(ScoresController::Stars(s, 500, 1000), 2);
    EXPECT_EQ(ScoresController::Stars(s, 799, 1000), 2);
    EXPECT_EQ(ScoresController::Stars(s, 800, 1000), 3);
}

class ScoresControllerTest : public drivingtest::DrivingFixture {};

// With the shipped design data: 5 points a metre and 50 a trick; the target is the track's length
// less 30 m plus 8 tricks, with no track multiplier before track 4.
TEST_F(ScoresControllerTest, ScoreIsDistanceAndTricksTimesTheCarMultiplier) {
    auto* gc = StartRace();
    ASSERT_EQ(progress()->currentTrack(), 1);
    auto* car = gc->playerCar();
    car->totalRideLength = 100;
    car->totalScoresMultiplier = 1.5f;
    gc->tricksDone[drift::DrivingTricks::Ball] = 2;
    gc->tricksDone[drift::DrivingTricks::CloseCall] = 1;
    EXPECT_FLOAT_EQ(gc->scoresController->GetPlayerCurrentScore(), 975.f); // (100 * 5 + 3 * 50) * 1.5
    EXPECT_FLOAT_EQ(gc->scoresController->GetTotalTrickScore(drift::DrivingTricks::Zombie), 75.f);
    // The target leaves the car's multiplier out; the length is what this race's road measures.
    float length = gc->TotalTrackLength();
    ASSERT_GT(length, 30.f);
    float target = (length - 30) * 5 + 8 * 50;
    EXPECT_FLOAT_EQ(gc->scoresController->GetTrackTargetScores(), target);
    // Winning moves the player on; the race's own target stays.
    progress()->setCurrentTrack(progress()->currentTrack() + 5);
    EXPECT_FLOAT_EQ(gc->scoresController->GetTrackTargetScores(), target);
}

} // namespace
