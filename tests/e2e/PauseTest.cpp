// Losing the window's focus mid-race pauses it behind the pause dialog; its resume button brings the
// race back exactly where it stopped. Booted like the real program in a child process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "game/app/GameMain.h"
#include "game/cars/Car.h"
#include "game/race/GameController.h"
#include "game/ui/ButtonLocator.h"

namespace fs = std::filesystem;

namespace {

struct PauseObservation {
    long racingFrame = -1, focusLostFrame = -1, resumedFrame = -1;
    bool dialogWhilePaused = false; // the resume button could be pressed
    float tAtPause = -1, tBeforeResume = -1, tAfterResume = -1, tLater = -1;
    float timeScalePaused = -1, timeScaleResumed = -1;
    bool stillRacing = false;
};

PauseObservation RunPausedRace(const fs::path& dataDir) {
    fs::create_directories(dataDir);
    fs::path resultFile = dataDir / "pause-result.txt";
    pid_t pid = fork();
    if (pid == 0) {
        PauseObservation obs;
        long readyFrame = -1;
        engine::ScriptedInput scripted;
        scripted.SetPolicy([&](long frame, engine::Vector2& position) {
            auto* gc = drift::GameController::Instance();
            if (!gc || !gc->RideInitComplete) return false;
            if (readyFrame < 0) readyFrame = frame;
            drift::Car* car = gc->playerCar();
            float t = car ? car->currentT : -1;
            long since = frame - readyFrame;
            if (since >= 20 && since < 22)
                if (auto accept = drift::ButtonLocator::ScreenCenterOf("AcceptButton")) {
                    position = *accept;
                    return true;
                }
            if (gc->currentState() == drift::GameState::Prestart) {
                if (since < 40) return false;
                auto ride = drift::ButtonLocator::ScreenCenterOf("HoldToRideButton");
                if (ride) position = *ride;
                return since < 44;
            }
            if (obs.racingFrame < 0) obs.racingFrame = frame;
            long racing = frame - obs.racingFrame;
            if (racing == 90) {
                obs.focusLostFrame = frame;
                obs.tAtPause = t;
                engine::World::Get().BroadcastApplicationFocus(false);
                engine::World::Get().BroadcastApplicationFocus(true); // coming back changes nothing by itself
                return false;
            }
            if (racing == 180) {
                obs.tBeforeResume = t;
                obs.timeScalePaused = engine::Time::timeScale();
                obs.dialogWhilePaused = drift::ButtonLocator::ScreenCenterOf("ResumeButton").has_value();
            }
            if (racing >= 181 && racing < 183) {
                if (auto resume = drift::ButtonLocator::ScreenCenterOf("ResumeButton")) {
                    position = *resume;
                    return true;
                }
                return false;
            }
            if (racing == 184) {
                obs.resumedFrame = frame;
                obs.tAfterResume = t;
                obs.timeScaleResumed = engine::Time::timeScale();
            }
            if (racing == 240) {
                obs.tLater = t;
                obs.stillRacing = gc->currentState() == drift::GameState::Racing;
            }
            return false;
        });
        engine::Application::Get().SetScriptedInput(&scripted);
        std::vector<std::string> args{"--headless", "--frames", "1200", "--seed", "7", "--data-dir", dataDir.string()};
        drift::GameMain(args, "", DRIFT_SOURCE_ASSETS);
        std::ofstream out(resultFile);
        out << obs.racingFrame << ' ' << obs.focusLostFrame << ' ' << obs.resumedFrame << ' ' << obs.dialogWhilePaused
            << ' ' << obs.tAtPause << ' ' << obs.tBeforeResume << ' ' << obs.tAfterResume << ' ' << obs.tLater << ' '
            << obs.timeScalePaused << ' ' << obs.timeScaleResumed << ' ' << obs.stillRacing << '\n';
        out.close();
        std::fflush(nullptr);
        _exit(0);
    }
    PauseObservation obs;
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << "the game process crashed";
    std::ifstream in(resultFile);
    in >> obs.racingFrame >> obs.focusLostFrame >> obs.resumedFrame >> obs.dialogWhilePaused >> obs.tAtPause >>
        obs.tBeforeResume >> obs.tAfterResume >> obs.tLater >> obs.timeScalePaused >> obs.timeScaleResumed >>
        obs.stillRacing;
    EXPECT_TRUE(in) << "no result written";
    return obs;
}

TEST(PauseTest, LosingFocusMidRacePausesBehindTheDialogAndResumeGoesOnFromTheSamePlace) {
    fs::path dir = fs::temp_directory_path() / ("driftrails-pause-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    PauseObservation o = RunPausedRace(dir);
    fs::remove_all(dir);
    ASSERT_GE(o.racingFrame, 0) << "the ride button never started the race";
    ASSERT_GE(o.focusLostFrame, 0);
    EXPECT_GT(o.tAtPause, 0.f);
    EXPECT_TRUE(o.dialogWhilePaused) << "no pause dialog to resume from";
    EXPECT_EQ(o.timeScalePaused, 0.f);
    EXPECT_FLOAT_EQ(o.tBeforeResume, o.tAtPause) << "the car moved while paused";
    ASSERT_GE(o.resumedFrame, 0);
    EXPECT_EQ(o.timeScaleResumed, 1.f);
    // A frame or two of driving after the press, not a jump.
    EXPECT_GE(o.tAfterResume, o.tAtPause);
    EXPECT_LT(o.tAfterResume - o.tAtPause, 0.01f);
    EXPECT_GT(o.tLater, o.tAfterResume);
    EXPECT_TRUE(o.stillRacing);
}

} // namespace
