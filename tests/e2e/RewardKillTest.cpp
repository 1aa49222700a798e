// A race reward survives the game being killed at any step of the result screen, and is paid exactly
// once: the real program plays a race in a child process, is killed with SIGKILL at one step, then is
// started again on the same data directory, twice.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "engine/platform/SqlitePreferenceStorage.h"
#include "game/app/GameMain.h"
#include "game/progress/UserDataController.h"
#include "game/progress/UserDataSaveHolder.h"
#include "game/race/GameController.h"
#include "game/services/AdsManager.h"
#include "game/ui/ButtonLocator.h"
#include "support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

// Where on the result screen the game dies.
enum class KillAt {
    Finish,       // the first frame of the result screen
    Settling,     // before its buttons listen
    DuringVideo,  // the video button pressed, the video playing
    AfterVideo,   // the video's reward paid, the gems still flying
    AfterClaim,   // the plain reward paid, the gems still flying
};

struct Seen {
    int moneyAtFinish = -1; // hard money when the race ended, before any reward
    int pendingAtFinish = -1;
    int moneyAtKill = -1;
};

struct Step {
    KillAt at;
    const char* name;
    int paidTimesBase; // what the player owns after the restart, over the money at the finish
};

// Plays track 1 as a new player (accept the privacy terms, hold to ride, steer now and then) and
// dies at `at`. The child reports what it saw just before.
Seen PlayAndKill(const fs::path& data, KillAt at) {
    fs::create_directories(data);
    testsupport::ChildResult child = testsupport::RunInChild([&] {
        Seen seen;
        long readyFrame = -1, finishFrame = -1, pressFrame = -1;
        engine::ScriptedInput scripted;
        auto die = [&](drift::UserDataController* progress) {
            seen.moneyAtKill = progress->hardMoney();
            testsupport::ReportToParent(std::to_string(seen.moneyAtFinish) + ' ' + std::to_string(seen.pendingAtFinish) +
                                        ' ' + std::to_string(seen.moneyAtKill));
            kill(getpid(), SIGKILL);
        };
        scripted.SetPolicy([&](long frame, engine::Vector2& position) {
            auto* gc = drift::GameController::Instance();
            drift::UserDataController* progress = gc ? gc->userData() : nullptr;
            if (!gc || !progress) return false;
            if (gc->RideInitComplete && readyFrame < 0) readyFrame = frame;
            if (gc->currentState() == drift::GameState::RaceFinished) {
                if (finishFrame < 0) {
                    finishFrame = frame;
                    seen.moneyAtFinish = progress->hardMoney();
                    seen.pendingAtFinish = progress->pendingRaceReward;
                    if (at == KillAt::Finish) die(progress);
                }
                long since = frame - finishFrame;
                switch (at) {
                case KillAt::Finish: break;
                case KillAt::Settling:
                    if (since == 10) die(progress);
                    break;
                case KillAt::DuringVideo:
                case KillAt::AfterVideo:
                    if (pressFrame >= 0) {
                        if (at == KillAt::DuringVideo && frame - pressFrame == 5 && drift::AdsManager::IsVideoShowing())
                            die(progress);
                        if (at == KillAt::AfterVideo && progress->hardMoney() > seen.moneyAtFinish) die(progress);
                        return false;
                    }
                    if (auto video = drift::ButtonLocator::ScreenCenterOf("VideoButton")) {
                        pressFrame = frame;
                        position = *video;
                        return true;
                    }
                    break;
                case KillAt::AfterClaim:
                    if (progress->hardMoney() > seen.moneyAtFinish) die(progress);
                    if (auto claim = drift::ButtonLocator::ScreenCenterOf("ClaimButton")) {
                        position = *claim;
                        return (frame & 3) < 2; // press and let go
                    }
                    break;
                }
                return false;
            }
            if (readyFrame < 0) return false;
            long sinceReady = frame - readyFrame - 30;
            if (sinceReady < 0) return false;
            if (sinceReady < 10) {
                auto accept = drift::ButtonLocator::ScreenCenterOf("AcceptButton");
                if (accept) position = *accept;
                return accept && sinceReady < 2;
            }
            position = {engine::Input::screenWidth() * 0.6f, engine::Input::screenHeight() * 0.3f};
            if (auto ride = drift::ButtonLocator::ScreenCenterOf("HoldToRideButton")) position = *ride;
            return (sinceReady - 10) % 60 < 4;
        });
        engine::Application::Get().SetScriptedInput(&scripted);
        std::vector<std::string> args{"--headless", "--frames", "40000", "--seed", "1", "--data-dir", data.string()};
        drift::GameMain(args, "", DRIFT_SOURCE_ASSETS);
        return 3; // not killed: the step was never reached
    });
    EXPECT_TRUE(child.killedBy(SIGKILL)) << "the kill step was never reached";
    Seen seen;
    std::istringstream(child.lastReport()) >> seen.moneyAtFinish >> seen.pendingAtFinish >> seen.moneyAtKill;
    return seen;
}

// Starts the game on the data directory and lets it reach the garage, then quits normally.
void StartAgain(const fs::path& data) {
    testsupport::ChildResult child = testsupport::RunInChild([&] {
        std::vector<std::string> args{"--headless", "--frames", "600", "--seed", "2", "--data-dir", data.string()};
        return drift::GameMain(args, "", DRIFT_SOURCE_ASSETS);
    });
    EXPECT_EQ(child.exitCode, 0) << "the restart did not run through";
}

drift::UserDataSaveHolder Stored(const fs::path& data) {
    engine::SqlitePreferenceStorage store(data);
    drift::UserDataSaveHolder saved;
    drift::FromJsonText(store.GetString("user_saved_data"), saved);
    return saved;
}

TEST(RewardKillTest, AKillAtAnyStepOfTheResultScreenLosesNoRewardAndNeverPaysItTwice) {
    const Step steps[] = {
        {KillAt::Finish, "at the finish", 1},
        {KillAt::Settling, "while the buttons settle", 1},
        {KillAt::DuringVideo, "during the video", 1}, // the base reward, without the video's multiplier
        {KillAt::AfterVideo, "after the video paid", 3},
        {KillAt::AfterClaim, "after the claim", 1},
    };
    fs::path root = fs::temp_directory_path() / ("driftrails-reward-kill-" + std::to_string(::getpid()));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        fs::path data = root / step.name;
        fs::remove_all(data);
        Seen seen = PlayAndKill(data, step.at);
        ASSERT_GE(seen.moneyAtFinish, 0) << "the race did not end";
        const int base = seen.pendingAtFinish;
        ASSERT_GT(base, 0) << "the finish save keeps the reward to pay";
        EXPECT_EQ(Stored(data).pendingRaceReward, step.paidTimesBase == 3 || step.at == KillAt::AfterClaim ? 0 : base);

        StartAgain(data);
        drift::UserDataSaveHolder after = Stored(data);
        EXPECT_EQ(after.hardMoney, seen.moneyAtFinish + step.paidTimesBase * base);
        EXPECT_EQ(after.pendingRaceReward, 0);
        StartAgain(data); // and not once more
        EXPECT_EQ(Stored(data).hardMoney, seen.moneyAtFinish + step.paidTimesBase * base);
    }
    fs::remove_all(root);
}

} // namespace
