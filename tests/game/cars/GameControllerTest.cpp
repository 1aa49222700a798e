/*
 * Runs a real race scene and checks the GameController through it: spawning, state changes, track
 * progress, counters, ranking, the slowed clock of the first track and clean-up. Tests begin with
 * StartRace, which returns once the ride is ready in the Prestart state, then drive the controller
 * through input events, SetState or direct handler calls. Progress lives in the user data
 * controller and trick events in a static event, so the base fixture resets static state around
 * each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DrivingFixture.h"
#include "engine/core/World.h"
#include "game/cars/ScoresController.h"
#include "game/race/IPlacableCar.h"
#include "game/race/TrackPartHolder.h"
#include "support/LogCapture.h"

using drift::GameController;
using drift::GameMode;
using drift::GameState;

namespace {

class GameControllerTest : public drivingtest::DrivingFixture {};

// Lets the ranking comparison run without a scene: a test writes progress and the finished flag
// directly, and SetPlace just records what it is given.
struct FakeCar : drift::IPlacableCar {
    float t = 0;
    bool finished = false;
    int place = 0;
    void SetPlace(int p) override { place = p; }
    bool Finished() const override { return finished; }
    float TPosition() const override { return t; }
};

TEST_F(GameControllerTest, BuildsTheRoadAndThePlayerCarBeforeTheRideIsReady) {
    std::vector<int> loaded;
    auto* gc = StartRace();
    ASSERT_NE(gc->playerCar(), nullptr);
    EXPECT_EQ(GameController::Instance(), gc);
    EXPECT_EQ(gc->currentState(), GameState::Prestart);
    EXPECT_EQ(gc->currentTrackGenerationData().trackNum, progress()->currentTrack());
    // The road comes from real content, so the length and distance checks are lower bounds that
    // leave the design data free to change.
    EXPECT_GT(gc->TotalTrackLength(), 500.f);
    EXPECT_FALSE(engine::World::Get().FindObjectsOfType<drift::TrackPartHolder>().empty());
    ASSERT_NE(gc->decorationsHolder(), nullptr);
    EXPECT_GT(gc->decorationsHolder()->transform()->childCount(), 0);
    // The race spline spans the road: the car stands near its start, the end lies far away.
    EXPECT_LT(gc->playerCar()->currentT, 0.05f);
    EXPECT_GT(engine::Vector3::Distance(gc->RoadSplineCenter->GetPoint(0), gc->RoadSplineCenter->GetPoint(1)), 100.f);
    EXPECT_EQ(gc->playerCarMeta().id, gc->dataDict()->cars.front().id);
    // Another spawn replaces the car.
    gc->SpawnPlayerCar();
    // The count waits a frame so that the replaced car is out of the way, and it adds up enabled
    // Car components only.
    Frames(1);
    int playerCars = 0;
    for (drift::Car* c : engine::World::Get().FindObjectsOfType<drift::Car>()) playerCars += c->enabled();
    EXPECT_EQ(playerCars, 1);
}

TEST_F(GameControllerTest, TheFirstPressStartsTheRaceAndLaterPressesChangeNothing) {
    auto* gc = StartRace();
    // Recording begins after StartRace, so states passed through during set-up are not in the
    // list.
    std::vector<GameState> events;
    gc->onGameStateChanged.Add([&](GameState s) { events.push_back(s); });
    // A release on its own must not start the race; only the press that follows does.
    drift::InputPanel::onGettingInputChange.Raise(false);
    EXPECT_EQ(gc->currentState(), GameState::Prestart);
    drift::InputPanel::onGettingInputChange.Raise(true);
    drift::InputPanel::onGettingInputChange.Raise(false);
    drift::InputPanel::onGettingInputChange.Raise(true);
    // Setting the state that already holds is silent too, which is why the list below has a single
    // entry.
    gc->SetState(GameState::Racing);
    EXPECT_EQ(events, std::vector<GameState>{GameState::Racing});
    ASSERT_TRUE(gc->gdManager);
    EXPECT_TRUE(gc->gdManager->isRacing());
    gc->SetState(GameState::RaceFinished);
    EXPECT_FALSE(gc->gdManager->isRacing());
}

TEST_F(GameControllerTest, ASecondFinishRaisesNoEventAndAdvancesNoFurther) {
    auto* gc = StartRace();
    LogCapture log;
    int finishedEvents = 0;
    gc->onGameStateChanged.Add([&](GameState s) { finishedEvents += s == GameState::RaceFinished; });
    gc->SetState(GameState::Racing);
    gc->playerCar()->totalRideLength = 1e6f; // a score far above the target: three stars
    // Read before finishing, because the first finish moves the saved track number on. With 1e6 as
    // ride length and a living car the advance is exactly one, and the second call must not add
    // another.
    int track = progress()->currentTrack();
    gc->OnPlayerFinished();
    gc->OnPlayerFinished();
    EXPECT_EQ(finishedEvents, 1);
    EXPECT_EQ(progress()->currentTrack(), track + 1);
    EXPECT_TRUE(log.Contains("OnPlayerFinished!!!"));
}

// Which finished races advance the track number.
TEST_F(GameControllerTest, TheTrackAdvancesOnThreeStarsWithTheCarAliveOrOnABonusLevel) {
    // One row is one finished race. OneWay needs both three stars and a living car, while BonusLvl
    // advances with a dead car or with a single star.
    struct Case {
        bool threeStars, dead;
        GameMode mode;
        int advance;
    } cases[] = {
        {true, false, GameMode::OneWay, 1},  {true, true, GameMode::OneWay, 0},  {false, false, GameMode::OneWay, 0},
        {true, true, GameMode::BonusLvl, 1}, {false, false, GameMode::BonusLvl, 1},
    };
    auto* gc = StartRace();
    for (const Case& c : cases) {
        // The accessor returns a reference to the controller's own data, so this changes the mode
        // that the finish handler reads.
        gc->currentTrackGenerationData().gameMode = c.mode;
        gc->playerCar()->totalRideLength = c.threeStars ? 1e6f : 0.f;
        gc->playerCar()->setCurrentHP(c.dead ? 0.f : 3.f);
        // Confirms that the ride length gives the intended stars before the outcome is judged; a
        // length of zero still earns one star, not none.
        ASSERT_EQ(gc->scoresController->GetCurrentLevelScoresStars(), c.threeStars ? 3 : 1);
        // Read again for each case, since earlier cases may have moved the number on.
        int track = progress()->currentTrack();
        // The handler is called directly because setting a state that already holds raises no
        // event, so SetState would do nothing from the second case on.
        gc->GameController_onGameStateChanged(GameState::RaceFinished);
        EXPECT_EQ(progress()->currentTrack(), track + c.advance)
            << "stars3=" << c.threeStars << " dead=" << c.dead << " mode=" << int(c.mode);
    }
}

TEST_F(GameControllerTest, CountersAndTricksCountPerSourceAndRaiseTheTrickEvent) {
    auto* gc = StartRace();
    std::vector<drift::DrivingTricks> raised;
    GameController::onDrivingTrickDone.Add([&](drift::DrivingTricks t) { raised.push_back(t); });
    // This listener throws on each trick. The exception must not leave RiseTrickDone or keep the
    // recorder above from getting both tricks.
    GameController::onDrivingTrickDone.Add([](drift::DrivingTricks) { throw std::runtime_error("bad listener"); });
    using S = GameController::RaceCoinsSource;
    // The last value, S(7), must leave the four counters as they are, so the totals come from the
    // seven calls before it.
    for (S s : {S::Coin, S::Zombie, S::Zombie, S::Turn360, S::Gem, S::Gem, S::Gem, S(7)}) gc->AddRaceGemsFrom(s);
    EXPECT_EQ(gc->collectedCoinsCount, 1);
    EXPECT_EQ(gc->collectedZombiesCount, 2);
    EXPECT_EQ(gc->collectedTurn360Count, 1);
    EXPECT_EQ(gc->collectedGemsCount, 3);
    {
        LogCapture quiet;
        gc->RiseTrickDone(drift::DrivingTricks::Ball);
        gc->RiseTrickDone(drift::DrivingTricks::Ball);
    }
    // The table holds four entries although only Ball was raised. Zombie stays at 0 despite two
    // zombie pickups, because AddRaceGemsFrom and the trick counts are separate.
    EXPECT_EQ(gc->tricksDone.size(), 4u);
    EXPECT_EQ(gc->tricksDone[drift::DrivingTricks::Ball], 2);
    EXPECT_EQ(gc->tricksDone[drift::DrivingTricks::Zombie], 0);
    EXPECT_EQ(raised.size(), 2u);
}

TEST_F(GameControllerTest, RankingPlacesUnfinishedCarsAfterTheFinishedOnesFrontFirst) {
    FakeCar a, b, c;
    a.t = 0.2f;
    b.t = 0.5f;
    c.t = 0.5f;
    // A negative result puts the first argument ahead. The car with the larger t leads, so 0.5
    // ranks before 0.2, and equal progress gives 0.
    EXPECT_LT(GameController::CarPosComparer(b, a), 0);
    EXPECT_GT(GameController::CarPosComparer(a, b), 0);
    EXPECT_EQ(GameController::CarPosComparer(b, c), 0);

    // The player behind the bots waiting ahead, on every third frame only, never after the race.
    auto* gc = StartRace();
    drift::Car* car = gc->playerCar();
    Frames(30); // the field has filled
    // A deliberately odd place, so that the ranking has something to overwrite.
    car->SetPlace(10);
    while (engine::Time::frameCount() % 3 != 2) Frames(1);
    Frames(1); // a frame that is a multiple of 3
    // With five bots, for example, the player would be sixth and the first bot in the list fifth,
    // the rearmost of the bots.
    EXPECT_EQ(car->Place(), int(gc->carBotInstances.size()) + 1);
    EXPECT_EQ(gc->carBotInstances.front()->Place(), int(gc->carBotInstances.size()));
    gc->SetState(GameState::RaceFinished);
    car->SetPlace(13);
    // Three frames cover a full ranking cycle, so a ranking that still ran would replace the 13.
    Frames(3);
    EXPECT_EQ(car->Place(), 13);
}

TEST_F(GameControllerTest, TheTutorialHandWaitsHiddenOnTrackOneAndTrackTwoLeavesTheClockAlone) {
    auto* gc = StartRace();
    gc->SetState(GameState::Racing);
    gc->currentTrackGenerationData().trackNum = 1;
    engine::Time::setTimeScale(0.5f);
    Frames(1);
    ASSERT_TRUE(gc->handInstance);
    EXPECT_FALSE(gc->handInstance->activeSelf());
    EXPECT_EQ(gc->handShowedCounter, 0);
    // No bot ahead: eased back to full speed by a factor of 100 x the scaled frame time.
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f + 0.5f * (0.5f / 60 * 100));
    // The scale is now about 0.917, which makes the factor about 1.53. It is limited to 1, so the
    // clock lands exactly on full speed instead of overshooting.
    Frames(1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.f);

    gc->currentTrackGenerationData().trackNum = 2;
    engine::Time::setTimeScale(0.5f);
    Frames(3);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.5f);
    // The time scale is shared by the whole engine, so it is restored before teardown begins.
    engine::Time::setTimeScale(1);
}

TEST_F(GameControllerTest, DestroyedControllerLeavesNoInstanceAndNoSubscription) {
    auto* gc = StartRace();
    // Only a drop in the count is required, since other listeners may stay subscribed.
    size_t before = drift::InputPanel::onGettingInputChange.Count();
    engine::World::Get().Destroy(gc->gameObject());
    Frames(1);
    EXPECT_EQ(GameController::Instance(), nullptr);
    EXPECT_LT(drift::InputPanel::onGettingInputChange.Count(), before);
}

} // namespace
