// Losing the window's focus mid-race pauses it behind the pause dialog; its resume button brings the
// race back exactly where it stopped. Booted like the real program in a child process.
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "game/app/GameMain.h"
#include "game/cars/Car.h"
#include "game/race/GameController.h"
#include "game/ui/ButtonLocator.h"
#include "support/ChildProcess.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Two scripted sessions of the game, each run in a child process and judged in the parent. A
// policy callback gets the frame number, decides whether the pointer is down, and samples game
// state into an observation at fixed frame offsets. Those offsets count from two anchors: the
// first frame with the ride ready, and the first frame after Prestart. The child sends its
// observation as one line of space-separated values, which the parent reads back in the same order
// before the test checks it.
struct PauseObservation {
    // -1 means the moment was never reached, so the test can tell a step that never ran from one
    // with a bad value.
    long racingFrame = -1, focusLostFrame = -1, resumedFrame = -1;
    bool dialogWhilePaused = false; // the resume button could be pressed
    float tAtPause = -1, tBeforeResume = -1, tAfterResume = -1, tLater = -1;
    float timeScalePaused = -1, timeScaleResumed = -1;
    bool stillRacing = false;
};

PauseObservation RunPausedRace(const fs::path& dataDir) {
    fs::create_directories(dataDir);
    testsupport::ChildResult child = testsupport::RunInChild([&] {
        PauseObservation obs;
        // Kept outside the policy so that it survives from one call to the next.
        long readyFrame = -1;
        engine::ScriptedInput scripted;
        scripted.SetPolicy([&](long frame, engine::Vector2& position) {
            auto* gc = drift::GameController::Instance();
            if (!gc || !gc->RideInitComplete) return false;
            if (readyFrame < 0) readyFrame = frame;
            drift::Car* car = gc->playerCar();
            float t = car ? car->currentT : -1;
            long since = frame - readyFrame;
            // Returning true for frames 20 and 21 and false afterwards makes a press and a
            // release. With no such button on screen, control falls through to the steps below.
            if (since >= 20 && since < 22)
                if (auto accept = drift::ButtonLocator::ScreenCenterOf("AcceptButton")) {
                    position = *accept;
                    return true;
                }
            // The ride button is held for frames 40 to 43. Once the state leaves Prestart this
            // branch is skipped, which ends the hold early.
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
                // Sampled before the focus is lost, so it is the last position of the running
                // race.
                obs.tAtPause = t;
                engine::World::Get().BroadcastApplicationFocus(false);
                engine::World::Get().BroadcastApplicationFocus(true); // coming back changes nothing by itself
                return false;
            }
            // Ninety frames after the pause, and one frame before the resume press, so any creep
            // of the car would have had time to show.
            if (racing == 180) {
                obs.tBeforeResume = t;
                obs.timeScalePaused = engine::Time::timeScale();
                obs.dialogWhilePaused = drift::ButtonLocator::ScreenCenterOf("ResumeButton").has_value();
            }
            // The button is looked up again on each frame, so if the dialog closes after the first
            // press, the second frame presses nothing.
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
        // The application is given a pointer to a local, so `scripted` must stay alive until
        // GameMain returns.
        engine::Application::Get().SetScriptedInput(&scripted);
        // The frame limit has to cover loading plus the last sample, which is taken 240 frames
        // into the race.
        std::vector<std::string> args{"--headless", "--frames",   "1200",          "--seed",
                                      "7",          "--data-dir", dataDir.string()};
        drift::GameMain(args, "", DRIFT_SOURCE_ASSETS);
        std::ostringstream out;
        // The order must match the extraction in the parent. Floats go out with the stream's
        // default six significant digits, so 0.1234567 arrives as 0.123457.
        out << obs.racingFrame << ' ' << obs.focusLostFrame << ' ' << obs.resumedFrame << ' '
            << obs.dialogWhilePaused << ' ' << obs.tAtPause << ' ' << obs.tBeforeResume << ' '
            << obs.tAfterResume << ' ' << obs.tLater << ' ' << obs.timeScalePaused << ' '
            << obs.timeScaleResumed << ' ' << obs.stillRacing;
        testsupport::ReportToParent(out.str());
        return 0;
    });
    PauseObservation obs;
    // EXPECT rather than ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(child.exited()) << "the game process crashed";
    std::istringstream in(child.lastReport());
    in >> obs.racingFrame >> obs.focusLostFrame >> obs.resumedFrame >> obs.dialogWhilePaused >>
        obs.tAtPause >> obs.tBeforeResume >> obs.tAfterResume >> obs.tLater >> obs.timeScalePaused >>
        obs.timeScaleResumed >> obs.stillRacing;
    EXPECT_TRUE(in) << "no result written";
    return obs;
}

TEST(PauseTest, LosingFocusMidRacePausesBehindTheDialogAndResumeGoesOnFromTheSamePlace) {
    fs::path dir = fs::temp_directory_path() / ("driftrails-pause-" + std::to_string(::getpid()));
    // Clears leftovers of an earlier process with the same id, since saved progress would change
    // how the game starts.
    fs::remove_all(dir);
    PauseObservation o = RunPausedRace(dir);
    fs::remove_all(dir);
    ASSERT_GE(o.racingFrame, 0) << "the ride button never started the race";
    ASSERT_GE(o.focusLostFrame, 0);
    // Shows that the car had moved before the pause; without it, a car that never drove would pass
    // the standstill check below.
    EXPECT_GT(o.tAtPause, 0.f);
    EXPECT_TRUE(o.dialogWhilePaused) << "no pause dialog to resume from";
    EXPECT_EQ(o.timeScalePaused, 0.f);
    EXPECT_FLOAT_EQ(o.tBeforeResume, o.tAtPause) << "the car moved while paused";
    ASSERT_GE(o.resumedFrame, 0);
    EXPECT_EQ(o.timeScaleResumed, 1.f);
    // A frame or two of driving after the press, not a jump.
    EXPECT_GE(o.tAfterResume, o.tAtPause);
    // The ride's parameter reaches about 1 at the end of the road, so this allows under a
    // hundredth of it.
    EXPECT_LT(o.tAfterResume - o.tAtPause, 0.01f);
    EXPECT_GT(o.tLater, o.tAfterResume);
    EXPECT_TRUE(o.stillRacing);
}

// Escape (the back key) in the garage asks whether to quit and "No" closes the question; in a race
// it pauses, and once more asks whether to quit.
struct BackKeyObservation {
    bool garageAsked = false, garageClosed = false, raceStarted = false, racePaused = false,
         raceAsked = false;
};

BackKeyObservation RunBackKeys(const fs::path& dataDir) {
    fs::create_directories(dataDir);
    testsupport::ChildResult child = testsupport::RunInChild([&] {
        BackKeyObservation obs;
        long readyFrame = -1, racingFrame = -1;
        // Down and up are sent in one call, so the key isn't held into later frames.
        auto back = [] {
            engine::Input::KeyDown(engine::Key::Escape);
            engine::Input::KeyUp(engine::Key::Escape);
        };
        engine::ScriptedInput scripted;
        scripted.SetPolicy([&](long frame, engine::Vector2& position) {
            auto* gc = drift::GameController::Instance();
            if (!gc || !gc->RideInitComplete) return false;
            if (readyFrame < 0) readyFrame = frame;
            long since = frame - readyFrame;
            // Presses the named button on frames `at` and `at + 1`, so 20 gives 20 and 21. It
            // returns false outside that window or when the button isn't on screen.
            auto tap = [&](const char* name, long at) {
                if (since < at || since >= at + 2) return false;
                auto p = drift::ButtonLocator::ScreenCenterOf(name);
                if (p) position = *p;
                return p.has_value();
            };
            if (tap("AcceptButton", 20)) return true;
            if (since == 30) back();
            if (since == 40) obs.garageAsked = drift::ButtonLocator::ScreenCenterOf("No").has_value();
            if (tap("No", 41)) return true;
            // Also true if the question never appeared, so it only means something together with
            // `garageAsked`.
            if (since == 50) obs.garageClosed = !drift::ButtonLocator::ScreenCenterOf("No");
            // The tap covers frames 60 and 61 and sets the position; the second condition keeps
            // the pointer down through 63, making a four-frame hold.
            if (gc->currentState() == drift::GameState::Prestart)
                return tap("HoldToRideButton", 60) || (since > 60 && since < 64);
            if (racingFrame < 0) racingFrame = frame;
            obs.raceStarted = true;
            long racing = frame - racingFrame;
            // Each back key is followed by a ten-frame wait before its result is read: 60 then 70,
            // 80 then 90.
            if (racing == 60) back();
            if (racing == 70)
                obs.racePaused = engine::Time::timeScale() == 0 &&
                                 drift::ButtonLocator::ScreenCenterOf("ResumeButton").has_value();
            if (racing == 80) back();
            if (racing == 90) obs.raceAsked = drift::ButtonLocator::ScreenCenterOf("Yes").has_value();
            return false;
        });
        engine::Application::Get().SetScriptedInput(&scripted);
        std::vector<std::string> args{"--headless", "--frames",   "900",           "--seed",
                                      "7",          "--data-dir", dataDir.string()};
        drift::GameMain(args, "", DRIFT_SOURCE_ASSETS);
        std::ostringstream out;
        out << obs.garageAsked << ' ' << obs.garageClosed << ' ' << obs.raceStarted << ' ' << obs.racePaused
            << ' ' << obs.raceAsked;
        testsupport::ReportToParent(out.str());
        return 0;
    });
    BackKeyObservation obs;
    EXPECT_TRUE(child.exited()) << "the game process crashed";
    // An empty or short report leaves the stream failed, which the check below turns into a test
    // failure.
    std::istringstream in(child.lastReport());
    in >> obs.garageAsked >> obs.garageClosed >> obs.raceStarted >> obs.racePaused >> obs.raceAsked;
    EXPECT_TRUE(in) << "no result written";
    return obs;
}

TEST(PauseTest, EscapeInTheGarageAsksToQuitAndInARacePausesThenAsks) {
    // A prefix of its own keeps this data apart from the other test's, as both may run under one
    // process id.
    fs::path dir = fs::temp_directory_path() / ("driftrails-back-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    BackKeyObservation o = RunBackKeys(dir);
    fs::remove_all(dir);
    EXPECT_TRUE(o.garageAsked);
    EXPECT_TRUE(o.garageClosed);
    // Stops here because the two race checks below say nothing if no race began.
    ASSERT_TRUE(o.raceStarted);
    EXPECT_TRUE(o.racePaused);
    EXPECT_TRUE(o.raceAsked);
}

} // namespace
