// One whole race on track 1, booted like the real program (headless, real scenes and content, a fresh
// data directory) and steered by scripted presses. The program runs in a child process so every run
// starts from a clean process; the child reports what it saw in one line.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/SqlitePreferenceStorage.h"
#include "game/app/GameMain.h"
#include "game/cars/Car.h"
#include "game/cars/ScoresController.h"
#include "game/progress/UserDataController.h"
#include "game/progress/UserDataSaveHolder.h"
#include "game/race/GameController.h"
#include "game/ui/ButtonLocator.h"
#include "support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

struct RaceObservation {
    long readyFrame = -1;    // RideInitComplete first seen
    long racingFrame = -1;   // the state became Racing
    long finishedFrame = -1; // the state became RaceFinished
    int presses = 0;
    int sideSwaps = 0;       // changes of the car's target side while racing
    bool tBackwards = false; // the car's parameter ever decreased
    float finalT = 0;
    float rideLength = 0;
    float trackLength = 0;
    int place = 0;
    int hp = 0;
    bool carFinishedFlag = false;
    int stars = 0;          // at the end of the race
    int trackBefore = 0;    // the player's track number while racing
    int trackAfter = 0;     // and once the race has ended
    int exitCode = -1;
};

void ReportObservation(const RaceObservation& obs) {
    std::ostringstream out;
    out << obs.readyFrame << ' ' << obs.racingFrame << ' ' << obs.finishedFrame << ' ' << obs.presses << ' '
        << obs.sideSwaps << ' ' << obs.tBackwards << ' ' << obs.finalT << ' ' << obs.rideLength << ' '
        << obs.trackLength << ' ' << obs.place << ' ' << obs.hp << ' ' << obs.carFinishedFlag << ' '
        << obs.stars << ' ' << obs.trackBefore << ' ' << obs.trackAfter << ' ' << obs.exitCode;
    testsupport::ReportToParent(out.str());
}

// Runs the program in a child process: presses in the steering area every `pressPeriod` frames once
// the ride is ready, `frames` frames in all. With killAtFinish the child kills itself with SIGKILL at
// the first frame after the race has ended, as a phone may kill a game on its result screen.
RaceObservation RunRace(const fs::path& dataDir, unsigned seed, long frames, long pressPeriod,
                        bool killAtFinish = false) {
    fs::create_directories(dataDir);
    testsupport::ChildResult child = testsupport::RunInChild([&] {
        RaceObservation obs;
        float lastTarget = 0, lastT = 0;
        drift::GameState lastState = drift::GameState::Prestart;
        engine::ScriptedInput scripted;
        scripted.SetPolicy([&](long frame, engine::Vector2& position) {
            auto* gc = drift::GameController::Instance();
            if (!gc) return false;
            if (gc->RideInitComplete && obs.readyFrame < 0) obs.readyFrame = frame;
            if (drift::Car* car = gc->playerCar()) {
                if (car->currentT < lastT - 1e-6f) obs.tBackwards = true;
                lastT = car->currentT;
                if (car->targetDistanceFromSpline != lastTarget) ++obs.sideSwaps;
                lastTarget = car->targetDistanceFromSpline;
                obs.finalT = car->currentT;
                obs.rideLength = car->totalRideLength;
                obs.place = car->Place();
                obs.hp = int(car->currentHP());
                obs.carFinishedFlag = car->Finished();
            }
            obs.trackLength = gc->TotalTrackLength();
            int track = gc->userData() ? gc->userData()->currentTrack() : -1;
            if (gc->currentState() == drift::GameState::Racing) obs.trackBefore = track;
            if (gc->currentState() == drift::GameState::RaceFinished) {
                obs.trackAfter = track;
                obs.stars = gc->scoresController->GetCurrentLevelScoresStars();
            }
            if (gc->currentState() != lastState) {
                if (gc->currentState() == drift::GameState::Racing) obs.racingFrame = frame;
                if (gc->currentState() == drift::GameState::RaceFinished) obs.finishedFrame = frame;
                lastState = gc->currentState();
                if (killAtFinish && obs.finishedFrame >= 0) {
                    ReportObservation(obs);
                    kill(getpid(), SIGKILL);
                }
            }
            if (obs.readyFrame < 0 || gc->currentState() == drift::GameState::RaceFinished) return false;
            // As a new player: accept the privacy dialog, hold the ride button, then steer.
            long sinceReady = frame - obs.readyFrame - 30;
            if (sinceReady < 0) return false;
            if (sinceReady < 10) {
                auto accept = drift::ButtonLocator::ScreenCenterOf("AcceptButton");
                if (accept) position = *accept;
                return accept && sinceReady < 2;
            }
            long phase = (sinceReady - 10) % pressPeriod;
            if (phase == 0) ++obs.presses;
            // Lower half of the screen, a little right of the centre: the first side is the right one.
            position = {engine::Input::screenWidth() * 0.6f, engine::Input::screenHeight() * 0.3f};
            if (auto ride = drift::ButtonLocator::ScreenCenterOf("HoldToRideButton")) position = *ride;
            return phase < 4;
        });
        engine::Application::Get().SetScriptedInput(&scripted);
        std::vector<std::string> args{"--headless", "--frames", std::to_string(frames), "--seed", std::to_string(seed),
                                      "--data-dir", dataDir.string()};
        obs.exitCode = drift::GameMain(args, "", DRIFT_SOURCE_ASSETS);
        ReportObservation(obs);
        return 0;
    });
    RaceObservation obs;
    if (killAtFinish) EXPECT_TRUE(child.killedBy(SIGKILL)) << "the race never ended";
    else EXPECT_TRUE(child.exited()) << "the race process crashed";
    std::istringstream in(child.lastReport());
    in >> obs.readyFrame >> obs.racingFrame >> obs.finishedFrame >> obs.presses >> obs.sideSwaps >> obs.tBackwards >>
        obs.finalT >> obs.rideLength >> obs.trackLength >> obs.place >> obs.hp >> obs.carFinishedFlag >>
        obs.stars >> obs.trackBefore >> obs.trackAfter >> obs.exitCode;
    EXPECT_TRUE(in) << "no race result written";
    return obs;
}

std::string ReadLog(const fs::path& dataDir) {
    std::ifstream in(dataDir / "driftrails.log");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class RaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("driftrails-race-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Ready, first press starts the race, the car rides the road and the race ends exactly once.
TEST_F(RaceTest, ARaceOnTrackOneRunsFromTheFirstPressToItsEnd) {
    RaceObservation r = RunRace(dir / "a", 11, 4800, 75);
    ASSERT_EQ(r.exitCode, 0);
    ASSERT_GE(r.readyFrame, 0) << "the ride never became ready";
    // The press on the ride button (40 frames after ready) starts the race as soon as the steering panel
    // has seen it.
    EXPECT_GT(r.racingFrame, r.readyFrame + 40);
    EXPECT_LE(r.racingFrame, r.readyFrame + 42);
    ASSERT_GE(r.finishedFrame, 0) << "the race did not end; t reached " << r.finalT;
    EXPECT_FALSE(r.tBackwards);
    EXPECT_GT(r.trackLength, 500.f);
    // Every press while racing swaps sides (the first picks one).
    EXPECT_EQ(r.sideSwaps, r.presses);
    std::string log = ReadLog(dir / "a");
    EXPECT_EQ(Count(log, "OnPlayerFinished!!!"), 1) << log;
    // Three stars with the car alive move the player on to track 2; anything less keeps track 1.
    EXPECT_EQ(r.trackBefore, 1);
    EXPECT_EQ(r.trackAfter, r.stars == 3 && r.hp > 0 ? 2 : 1) << "stars " << r.stars;
    if (r.place != 13) {
        // Touched the finish line or reached the end of the road: about the road's length was ridden.
        EXPECT_TRUE(r.carFinishedFlag || r.finalT >= 1.f);
        EXPECT_GT(r.finalT, 0.99f);
        EXPECT_EQ(r.place, 1);
        EXPECT_GT(r.rideLength, 0.8f * r.trackLength);
        EXPECT_LT(r.rideLength, 1.3f * r.trackLength);
    } else {
        // Killed by obstacles or a wall.
        EXPECT_LT(r.finalT, 1.f);
    }
}

// The same seed and presses give the same race, frame for frame.
TEST_F(RaceTest, TheSameSeedAndPressesGiveTheSameRace) {
    RaceObservation a = RunRace(dir / "a", 5, 1500, 50);
    RaceObservation b = RunRace(dir / "b", 5, 1500, 50);
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_EQ(b.exitCode, 0);
    EXPECT_EQ(a.readyFrame, b.readyFrame);
    EXPECT_EQ(a.finishedFrame, b.finishedFrame);
    EXPECT_FLOAT_EQ(a.finalT, b.finalT);
    EXPECT_FLOAT_EQ(a.rideLength, b.rideLength);
    EXPECT_EQ(a.hp, b.hp);
    EXPECT_GT(a.finalT, 0.f);
}

} // namespace

namespace {

// The race's outcome is on disk as soon as it has ended: killed before any screen, the player keeps it.
TEST_F(RaceTest, AFinishedRaceIsCommittedBeforeAnyScreen) {
    bool won = false;
    for (unsigned seed = 1; seed <= 16 && !won; ++seed) {
        fs::path data = dir / ("k" + std::to_string(seed));
        RaceObservation r = RunRace(data, seed, 4800, 60, true);
        ASSERT_GE(r.finishedFrame, 0) << "the race did not end, seed " << seed;
        engine::SqlitePreferenceStorage store(data);
        drift::UserDataSaveHolder saved;
        drift::FromJsonText(store.GetString("user_saved_data"), saved);
        EXPECT_EQ(saved.currentTrack, r.trackAfter) << "seed " << seed;
        won = r.trackAfter == 2;
    }
    EXPECT_TRUE(won) << "no seed won its race, so a lost advance could not show";
}

} // namespace
