// Bots on the real content: how the field fills and refills, how a bot drives and dies, and the close
// calls and near misses the player earns through their trick volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "DrivingFixture.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "game/cars/CarBot.h"
#include "game/cars/SmokeController.h"
#include "game/design_data/DB.h"
#include "game/framework/TimeHelper.h"

using drift::CarBot;
using drift::DrivingTricks;
using drift::GameController;
using drift::GameMode;
using drift::GameState;

namespace {

class CarBotTest : public drivingtest::DrivingFixture {
protected:
    void SetUp() override {
        DrivingFixture::SetUp();
        if (!engine::World::Get().FindObjectOfType<drift::TimeHelper>())
            engine::GameObject::Create("TimeHelper")->AddComponent<drift::TimeHelper>();
    }

    std::vector<CarBot*> Bots(GameController* gc) {
        std::vector<CarBot*> bots;
        for (auto& b : gc->carBotInstances)
            if (CarBot* bot = b.get()) bots.push_back(bot);
        return bots;
    }
    const drift::TrackBotsSettings& Settings(GameController* gc) {
        for (const auto& s : gc->dataDict()->trackBotsSettings)
            if (s.id == gc->currentTrackGenerationData().botSettingsId) return s;
        ADD_FAILURE() << "no bot settings";
        return gc->dataDict()->trackBotsSettings.front();
    }
    // Fills the field before the start, one frame at a time, until it stops growing.
    void FillField(GameController* gc) {
        size_t last = gc->carBotInstances.size();
        for (int i = 0; i < 60; ++i) {
            Frames(1);
            size_t n = gc->carBotInstances.size();
            ASSERT_LE(n, last + 1) << "more than one bot in a frame";
            last = n;
        }
    }
};

TEST_F(CarBotTest, TheFieldFillsAheadBeforeTheStartByTheSpacingAndSideRules) {
    auto* gc = StartRace();
    // The first bot: on track 1 exactly the first-track distance ahead.
    ASSERT_GE(gc->carBotInstances.size(), 1u);
    const float L = gc->TotalTrackLength();
    const auto& settings = Settings(gc);
    drift::Car* car = gc->playerCar();
    CarBot* first = gc->carBotInstances[0].get();
    float startT = gc->RoadSplineCenter->GetNearestT(car->transform()->position(), 0.001f);
    EXPECT_NEAR(first->currentT, gc->RoadSplineCenter->GetTByDistance(startT, settings.distanceToSpawnFirstBotFirstLvl, 0.001f),
                0.002f);
    FillField(gc);

    std::vector<CarBot*> bots = Bots(gc);
    ASSERT_GE(bots.size(), 2u);
    EXPECT_GE(bots.back()->currentT, car->currentT + 200 / L);
    EXPECT_LT(bots[bots.size() - 2]->currentT, car->currentT + 200 / L);
    int sameSideRun = 1;
    for (size_t i = 0; i < bots.size(); ++i) {
        CarBot* b = bots[i];
        EXPECT_EQ(gc->currentState(), GameState::Prestart);
        EXPECT_EQ(b->currentSpeed(), 0.f) << "bots wait for the start";
        EXPECT_NE(b->carMetaId, progress()->LastSelectedCarId);
        EXPECT_EQ(b->gameObject()->layer(), engine::Layers::Bot);
        EXPECT_FALSE(b->gameObject()->CompareTag("Player"));
        EXPECT_FLOAT_EQ(b->MaxSpeed, settings.directBotsMaxSpeedPart * car->MaxSpeed);
        EXPECT_EQ(engine::Mathf::Sign(b->targetSideShift), b->botSettings.initialSide);
        EXPECT_GE(std::fabs(b->targetSideShift), b->minSideShift);
        EXPECT_LE(std::fabs(b->targetSideShift), b->maxSideShift);
        if (i == 0) continue;
        EXPECT_NE(b->carMetaId, bots[i - 1]->carMetaId);
        bool sameSide = b->botSettings.initialSide == bots[i - 1]->botSettings.initialSide;
        float lo = sameSide ? settings.distanceToSpawnBotsSameSideMin : settings.distanceToSpawnBotsOtherSideMin;
        float hi = sameSide ? settings.distanceToSpawnBotsSameSideMax : settings.distanceToSpawnBotsOtherSideMax;
        const drift::BezierSpline& road = *gc->RoadSplineCenter;
        EXPECT_GT(b->currentT, road.GetTByDistance(bots[i - 1]->currentT, lo, 0.001f) - 0.002f);
        EXPECT_LT(b->currentT, road.GetTByDistance(bots[i - 1]->currentT, hi, 0.001f) + 0.002f);
        sameSideRun = sameSide ? sameSideRun + 1 : 1;
        EXPECT_LE(sameSideRun, settings.maxBotOnOneSide);
    }
}

// The side rule on its own, many spawns: never more than maxBotOnOneSide in a row on one side, and
// after a mixed run either side comes up.
TEST_F(CarBotTest, NoMoreThanTheAllowedRunOfBotsOnOneSide) {
    auto* gc = StartRace();
    const int N = Settings(gc).maxBotOnOneSide;
    std::vector<float> sides;
    for (int i = 0; i < 80; ++i) {
        // Keep the last bot just ahead of the player so each call places one more.
        CarBot* last = gc->carBotInstances.back().get();
        last->currentT = gc->playerCar()->currentT + 0.01f;
        gc->SpawnBotsIfNeed();
        sides.push_back(gc->carBotInstances.back()->botSettings.initialSide);
    }
    int run = 1, maxRun = 1;
    for (size_t i = 1; i < sides.size(); ++i) {
        run = sides[i] == sides[i - 1] ? run + 1 : 1;
        maxRun = std::max(maxRun, run);
    }
    EXPECT_EQ(maxRun, N);
}

TEST_F(CarBotTest, NoBotsNearTheFinishOrOnABonusLevel) {
    auto* gc = StartRace();
    FillField(gc);
    const float L = gc->TotalTrackLength();
    drift::Car* car = gc->playerCar();
    auto destroyAll = [&] {
        for (auto& b : gc->carBotInstances)
            if (b) engine::World::Get().Destroy(b->gameObject());
        Frames(1);
        ASSERT_TRUE(gc->carBotInstances.empty());
    };
    // The last bot within 180 of the finish: no more bots, however far ahead of the player it is.
    size_t before = gc->carBotInstances.size();
    gc->carBotInstances.back()->currentT = 1 - 170 / L;
    Frames(5);
    EXPECT_EQ(gc->carBotInstances.size(), before);
    // No bot, and the player within 180 of the finish.
    destroyAll();
    car->SetCarPositionByT(1 - 170 / L, true);
    Frames(5);
    EXPECT_TRUE(gc->carBotInstances.empty());
    // Back at the start, on a bonus level: none; the same road as a normal track gets one at once.
    car->SetCarPositionByT(0.01f, true);
    gc->currentTrackGenerationData().gameMode = GameMode::BonusLvl;
    Frames(5);
    EXPECT_TRUE(gc->carBotInstances.empty());
    gc->currentTrackGenerationData().gameMode = GameMode::OneWay;
    Frames(1);
    EXPECT_EQ(gc->carBotInstances.size(), 1u);
}

TEST_F(CarBotTest, BotsFarBehindGoAndTheRankingPlacesThePlayerAmongThem) {
    auto* gc = StartRace();
    FillField(gc);
    gc->SetState(GameState::Racing);
    drift::Car* car = gc->playerCar();
    std::vector<CarBot*> bots = Bots(gc);
    ASSERT_GE(bots.size(), 3u);
    // Move the player 20 ahead of the second bot: the first is far behind, the second only overtaken.
    // Held by handle: a bot spawned later may take the destroyed one's address.
    engine::Ref<CarBot> farOne(bots[0]);
    car->currentT = bots[1]->currentT + 20 / gc->TotalTrackLength();
    car->SetCarPositionByT(car->currentT, true);
    while (engine::Time::frameCount() % 3 != 2) Frames(1);
    Frames(1);
    std::vector<CarBot*> ahead;
    for (CarBot* b : Bots(gc))
        if (b->currentT > car->currentT) ahead.push_back(b);
    EXPECT_EQ(car->Place(), int(ahead.size()) + 1);
    EXPECT_EQ(bots[1]->Place(), int(ahead.size()) + 2);
    bool nearOneStays = false;
    for (auto& b : gc->carBotInstances)
        if (b.get() == bots[1]) nearOneStays = true;
    EXPECT_FALSE(farOne) << "the far one is destroyed";
    EXPECT_TRUE(nearOneStays);
    // The controller keeps refilling ahead, a bot a frame.
    const float refilled = car->currentT + 200 / gc->TotalTrackLength() - 0.001f;
    for (int i = 0; i < 30 && gc->carBotInstances.back()->currentT < refilled; ++i) Frames(1);
    EXPECT_GE(gc->carBotInstances.back()->currentT, refilled);
}

// Far away but only a little behind on the road (a bot thrown high above it, say): it stays until it
// is more than 0.01 of the road behind as well.
TEST_F(CarBotTest, ABotALittleBehindButFarAwayStays) {
    auto* gc = StartRace();
    drift::Car* car = gc->playerCar();
    engine::Ref<CarBot> bot(gc->carBotInstances[0].get());
    // Before the start bots hold still, so the bot stays where it is put.
    bot->transform()->setPosition(car->transform()->position() + engine::Vector3{0, 80, 0});
    bot->currentT = car->currentT - 0.005f;
    Frames(1);
    ASSERT_TRUE(bot && !bot->gameObject()->destroyQueued()) << "0.005 behind, 80 away: stays";
    bot->currentT = car->currentT - 0.02f;
    Frames(1);
    EXPECT_TRUE(!bot || bot->gameObject()->destroyQueued()) << "0.02 behind, 80 away: goes";
}

TEST_F(CarBotTest, ABotDrivesToItsTopSpeedOnItsSideAndDriftsOnlyInDriftZones) {
    auto* gc = StartRace();
    CarBot* bot = gc->carBotInstances[0].get();
    gc->SetState(GameState::Racing);
    Frames(60);
    // From standing: acceleration km/h per second.
    EXPECT_NEAR(bot->currentSpeed(), bot->acceleration * 1.f, 0.2f);
    bot->setCurrentSpeed(bot->MaxSpeed);
    float t0 = bot->currentT;
    Frames(30);
    EXPECT_GT(bot->currentT, t0);
    EXPECT_NEAR(bot->distanceFromSplineCurrent, bot->targetSideShift, 0.1f);
    EXPECT_EQ(bot->targetDA, bot->enteredDriftZones > 0 ? bot->targetDA : 0.f);
    // A straight piece in a drift zone shows +35 degrees; the finish slows it without stopping at once.
    bot->enteredDriftZones = 1;
    Frames(1);
    EXPECT_GE(std::fabs(bot->targetDA), 35.f);
    EXPECT_LE(std::fabs(bot->targetDA), 45.f);
    float before = bot->currentSpeed();
    bot->MaxSpeed = 0;
    Frames(1);
    EXPECT_NEAR(bot->currentSpeed(), before * (1 - 5.f / 60), 0.01f);
}

// A bot waits on the road's centre line, eases out to its side once the race is on, and its tyres
// neither smoke nor mark the road, drifting or not, except for the smoke of its one side change.
TEST_F(CarBotTest, ABotWaitsOnTheCentreLineAndSmokesOnlyForItsSideChange) {
    progress()->setCurrentTrack(4); // side changes happen from track 2 on
    auto* gc = StartRace();
    // Every bot of this track changes sides as soon as the player is anywhere near.
    auto& settings = const_cast<drift::TrackBotsSettings&>(Settings(gc));
    settings.probabilityToChangeSide = 100;
    settings.minDistanceToPlayerToChangeLine = 0;
    FillField(gc);
    Frames(1); // the last one has started too
    std::vector<CarBot*> bots = Bots(gc);
    ASSERT_FALSE(bots.empty());
    for (CarBot* bot : bots) {
        EXPECT_EQ(bot->distanceFromSplineCurrent, 0.f);
        EXPECT_LT(engine::Vector3::Distance(bot->transform()->position(), gc->RoadSplineCenter->GetPoint(bot->currentT)),
                  0.01f);
        ASSERT_TRUE(bot->smokeController);
        EXPECT_FALSE(bot->smokeController->smokeIsEnabled);
        EXPECT_FALSE(bot->smokeController->skidsIsEnabled);
    }
    CarBot* bot = bots.front();
    bot->distanceToPlayerToStartCastSideChange = 1e6f;
    const float firstSide = bot->targetSideShift;
    gc->SetState(GameState::Racing);
    bot->enteredDriftZones = 1; // drifting: still no smoke of its own
    Frames(1);
    EXPECT_GT(std::fabs(bot->distanceFromSplineCurrent), 0.f);
    EXPECT_LT(std::fabs(bot->distanceFromSplineCurrent), std::fabs(firstSide)) << "eases out, no jump";
    EXPECT_TRUE(bot->smokeController->smokeIsEnabled) << "the side change has begun";
    EXPECT_FALSE(bot->smokeController->skidsIsEnabled);
    RunSeconds(0.55);
    EXPECT_LT(bot->targetSideShift * firstSide, 0.f) << "it went for the other side";
    EXPECT_TRUE(bot->smokeController->smokeIsEnabled);
    RunSeconds(0.2);
    EXPECT_FALSE(bot->smokeController->smokeIsEnabled) << "the smoke stops 0.15 s after the switch";
    RunSeconds(1);
    EXPECT_FALSE(bot->smokeController->smokeIsEnabled);
    EXPECT_FALSE(bot->smokeController->skidsIsEnabled);
}

// Black is one of the bot colours; painted as it is it takes no light and vanishes on a night road.
TEST(CarBotPaintTest, EveryBotColourIsLiftedToAPaintThatTakesTheLight) {
    struct Case {
        engine::Color in, out;
    } cases[] = {
        {{0, 0, 0}, {0.25f, 0.25f, 0.25f}},           // black: a graphite
        {{0, 0, 1}, {0.1916f, 0.1916f, 1}},           // blue: lifted a little, still blue
        {{1, 0, 0}, {1, 0.0475f, 0.0475f}},           // red: just under the floor
        {{0, 1, 0}, {0, 1, 0}},                       // bright colours stay as they are
        {{1, 1, 1}, {1, 1, 1}},
        {{1, 0.92f, 0.016f}, {1, 0.92f, 0.016f}},
    };
    for (const Case& c : cases) {
        engine::Color p = CarBot::ReadablePaint(c.in);
        EXPECT_NEAR(p.r, c.out.r, 1e-3f);
        EXPECT_NEAR(p.g, c.out.g, 1e-3f);
        EXPECT_NEAR(p.b, c.out.b, 1e-3f);
    }
}

TEST_F(CarBotTest, ARammedBotFliesOffIsDestroyedAndCostsOneHealthWithoutACloseCall) {
    auto* gc = StartRace();
    drift::Car* car = gc->playerCar();
    CarBot* bot = gc->carBotInstances[0].get();
    engine::Ref<CarBot> botRef(bot);
    gc->currentTrackGenerationData().trackNum = 2; // no slow-motion hint on the way
    gc->SetState(GameState::Racing);
    // Full speed straight at the bot's side of the road.
    car->setCurrentSpeed(car->MaxSpeed);
    car->targetDistanceFromSpline = car->distanceFromSplineCurrent = bot->targetSideShift;
    car->targetDA = 0;
    float hp = car->currentHP();
    float startY = bot->transform()->position().y;
    float highest = startY;
    int frames = 0;
    for (; frames < 600 && !bot->isDead; ++frames) Frames(1);
    ASSERT_TRUE(bot->isDead) << "the player never reached the bot";
    Frames(1);
    EXPECT_EQ(car->currentHP(), hp - 1);
    EXPECT_EQ(bot->gameObject()->layer(), engine::Layers::PlayerNonCollide);
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        if (botRef) highest = std::max(highest, bot->transform()->position().y);
    }
    EXPECT_GT(highest, startY + 3) << "the bot was not launched";
    RunSeconds(3.2);
    EXPECT_FALSE(botRef) << "a dead bot is gone 4 s after the hit";
    EXPECT_EQ(gc->tricksDone[DrivingTricks::CloseCall], 0);
    EXPECT_EQ(gc->tricksDone[DrivingTricks::NearMiss], 0);
}

// The trick checks driven directly through the player's contact handler: which entries count, and
// the delays against a crash.
TEST_F(CarBotTest, CloseCallsAndNearMissesCountOncePerBotAfterTheirDelays) {
    struct Case {
        const char* what;
        bool fromBehind;
        int entries;
        float crashAfter; // seconds after the first entry; <0 no crash
        int closeCalls, nearMisses;
    } cases[] = {
        {"passed from behind", true, 1, -1, 1, 0},
        {"entered twice from behind", true, 2, -1, 1, 0},
        {"crash 0.2 s after entering from behind", true, 1, 0.2f, 0, 0},
        {"crash 0.3 s after entering from behind", true, 1, 0.3f, 1, 0},
        {"entered from ahead", false, 1, -1, 0, 1},
        {"crash 0.05 s after entering from ahead", false, 1, 0.05f, 0, 0},
    };
    auto* gc = StartRace();
    gc->SetState(GameState::Racing);
    drift::Car* car = gc->playerCar();
    car->MaxSpeed = 0; // the player stands still; only the handler moves things
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        drift::BotSettings settings;
        settings.spawnBotPositionTrackPart = 0.2f + 0.05f * float(i);
        gc->SpawnBot(settings); // a bot of its own per case, standing still
        CarBot* bot = gc->carBotInstances.back().get();
        Frames(1);
        int closeCalls = gc->tricksDone[DrivingTricks::CloseCall], nearMisses = gc->tricksDone[DrivingTricks::NearMiss];
        // The car only seems to be beside the bot while its handler runs; it stays far from every bot.
        const float parkedT = car->currentT;
        car->currentT = c.fromBehind ? bot->currentT - 0.001f : bot->currentT + 0.001f;
        engine::Collider* detector = bot->TrickDetectorGO->GetComponent<engine::Collider>();
        ASSERT_NE(detector, nullptr);
        for (int e = 0; e < c.entries; ++e) car->OnTriggerEnter(detector);
        car->currentT = parkedT;
        if (c.crashAfter >= 0) {
            RunSeconds(c.crashAfter);
            car->OnTriggerEnter(bot->mainCollider.get());
            EXPECT_TRUE(bot->isDead);
        }
        RunSeconds(0.5);
        EXPECT_EQ(gc->tricksDone[DrivingTricks::CloseCall] - closeCalls, c.closeCalls);
        EXPECT_EQ(gc->tricksDone[DrivingTricks::NearMiss] - nearMisses, c.nearMisses);
    }
    EXPECT_GT(car->currentHP(), 0.f);
}

} // namespace
