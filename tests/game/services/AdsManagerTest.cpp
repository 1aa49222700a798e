/*
 * Tests how AdsManager turns events of the rewarded video service into callbacks, first with a
 * service whose events are fired by hand, then with the desktop one that plays over frames.
 * ShowAds registers a success and an optional failure callback and asks the service for a video. A
 * reward runs the pending success callbacks and the lasting listeners, a failed show the failure
 * ones. These lists are static and so shared by all managers. The service must be installed before
 * the manager's first frame, because Start initialises it.
 */
#include <gtest/gtest.h>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/platform/RewardedVideoServiceDesktop.h"
#include "engine/platform/RewardedVideoServiceManual.h"
#include "game/app/GameComponents.h"
#include "game/services/AdsManager.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

using drift::AdsManager;
using engine::Action;

namespace {

class AdsManagerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        auto service = std::make_unique<engine::RewardedVideoServiceManual>();
        // The pointer is taken before the service is moved away. The service holder owns the
        // object from then on, so sdk must not be deleted here.
        sdk = service.get();
        engine::RewardedVideoService::SetCurrent(std::move(service));
        manager = engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        Frames(1); // Start
    }

    // Callbacks that write their name into `calls`.
    Action Note(const std::string& name) {
        // The name is captured by value, as the callback runs long after Note has returned.
        return Action([this, name] { calls.push_back(name); });
    }

    engine::RewardedVideoServiceManual* sdk = nullptr;
    AdsManager* manager = nullptr;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// The key seen here is the component's own default, as no template has set one. Start must call
// the service once; the log lines spell the flag False and True.
TEST_F(AdsManagerTest, StartInitialisesTheSdkWithTheGameKey) {
    EXPECT_EQ(AdsManager::Instance(), manager);
    EXPECT_EQ(sdk->initCalls, 1);
    EXPECT_EQ(sdk->appKey, "4fa1b07c");
    EXPECT_EQ(sdk->adUnits, std::vector<engine::AdUnit>{engine::AdUnit::RewardedVideo});
    EXPECT_EQ(sdk->validateCalls, 1);
    EXPECT_TRUE(sdk->trackNetworkState);

    LogCapture log;
    sdk->ChangeAvailability(false);
    EXPECT_TRUE(log.Contains("RewardedVideoAvailabilityChangedEvent available=False"));
    EXPECT_FALSE(AdsManager::IsAdvertismentReady());
    EXPECT_TRUE(log.Contains("IsAdvertismentReady=False"));
    sdk->ChangeAvailability(true);
    EXPECT_TRUE(AdsManager::IsAdvertismentReady());
    EXPECT_TRUE(log.Contains("IsAdvertismentReady=True"));
}

TEST_F(AdsManagerTest, TheSceneCanSetAnotherKey) {
    // Template parsing knows a component by its type name, so the types are registered before the
    // JSON is used.
    drift::RegisterGameComponents();
    auto tpl = engine::Template::Parse(R"({"name": "Ads", "components": [{"type": "AdsManager", "gameId": "0a1b2c3d"}]})",
                                       "Test/Ads", "Ads.prefab.json");
    // Lets go of the fixture's manager as the instance, so that the one from the template can take
    // its place. The fixture's object itself is not destroyed.
    AdsManager::ResetForTests();
    auto* fromScene = tpl->Instantiate()->GetComponent<AdsManager>();
    ASSERT_NE(fromScene, nullptr);
    EXPECT_EQ(AdsManager::Instance(), fromScene); // set when created
    // The instance is set on creation, but the key reaches the service in Start, which needs a
    // frame.
    Frames(1);
    EXPECT_EQ(sdk->appKey, "0a1b2c3d");

    // Two managers (the scene set one up twice): one video still pays once.
    int showed = 0, rewards = 0;
    AdsManager::onAdsShowed.Add(engine::Delegate<void()>([&] { ++showed; }));
    AdsManager::ShowAds(Action([&] { ++rewards; }));
    sdk->Reward();
    EXPECT_EQ(showed, 1);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AdsManagerTest, WithoutAReadyVideoNothingIsRegisteredOrShown) {
    sdk->available = false;
    LogCapture log;
    AdsManager::ShowAds(Note("success"), Note("fail"));
    AdsManager::TryShowAds();
    // One line for two calls: ShowAds reports that no video is ready, while TryShowAds stays
    // silent.
    EXPECT_EQ(log.Count("ShowAds Ads not ready!"), 1);
    EXPECT_EQ(sdk->showCalls, 0);
    EXPECT_TRUE(AdsManager::onAdsShowedOnceCallback.empty());
    EXPECT_TRUE(AdsManager::onAdsShowFailedOnceCallback.empty());
    // Events that come later must find nothing to run, since a refused ShowAds leaves no callback
    // behind.
    sdk->Reward();
    sdk->FailShow();
    EXPECT_TRUE(calls.empty());
}

TEST_F(AdsManagerTest, OneRewardRunsEveryPendingSuccessCallbackOnce) {
    int showed = 0;
    AdsManager::onAdsShowed.Add(engine::Delegate<void()>([&] { ++showed; }));
    AdsManager::ShowAds(Note("first"), Note("first failed"));
    AdsManager::ShowAds(Note("second"));
    EXPECT_EQ(sdk->showCalls, 2);
    sdk->Open();
    sdk->Reward();
    sdk->Close();
    EXPECT_EQ(calls, (Calls{"first", "second"}));
    EXPECT_EQ(showed, 1);
    // One reward settles both requests. The failure list is emptied with it, so "first failed"
    // cannot run after a later failure.
    EXPECT_TRUE(AdsManager::onAdsShowedOnceCallback.empty());
    EXPECT_TRUE(AdsManager::onAdsShowFailedOnceCallback.empty());

    // A video nobody registered for still reaches the listeners.
    AdsManager::TryShowAds();
    // onAdsShowed listeners stay registered and count this video as well, whereas the callbacks of
    // ShowAds were used up by the first reward.
    sdk->Reward();
    EXPECT_EQ(sdk->showCalls, 3);
    EXPECT_EQ(showed, 2);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(AdsManagerTest, AFailedShowRunsTheFailureCallbacksAndDropsTheRest) {
    int failedEvents = 0;
    AdsManager::onAdsShowFailed.Add(engine::Delegate<void()>([&] { ++failedEvents; }));
    AdsManager::ShowAds(Note("success"), Note("fail"));
    sdk->FailShow();
    EXPECT_EQ(calls, (Calls{"fail"}));
    EXPECT_EQ(failedEvents, 1);
    // The failure also dropped the success callback, or this reward would pay for the video that
    // failed.
    sdk->Reward();
    EXPECT_EQ(calls, (Calls{"fail"}));
}

TEST_F(AdsManagerTest, AVideoClosedWithoutRewardKeepsItsCallbacksForTheNextReward) {
    AdsManager::ShowAds(Note("closed early"));
    sdk->Open();
    // Closing alone is neither a reward nor a failure, so the request stays pending and is paid by
    // the next reward, ahead of the newer one.
    sdk->Close();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(AdsManager::onAdsShowedOnceCallback.size(), 1u);
    AdsManager::ShowAds(Note("next"));
    sdk->Reward();
    EXPECT_EQ(calls, (Calls{"closed early", "next"}));
}

TEST_F(AdsManagerTest, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
    LogCapture log;
    // One exception comes from a lasting listener and one from a pending callback. Neither may
    // stop "after", and the callback that threw is still removed, so it does not run again on the
    // next reward.
    AdsManager::onAdsShowed.Add(engine::Delegate<void()>([] { throw std::runtime_error("listener broke"); }));
    AdsManager::ShowAds(Action([] { throw std::runtime_error("reward screen broke"); }));
    AdsManager::ShowAds(Note("after"));
    sdk->Reward();
    EXPECT_EQ(calls, (Calls{"after"}));
    EXPECT_TRUE(log.Contains("listener broke"));
    EXPECT_TRUE(log.Contains("reward screen broke"));
    EXPECT_TRUE(AdsManager::onAdsShowedOnceCallback.empty());
}

TEST_F(AdsManagerTest, ACallbackThatAsksForTheNextVideoKeepsItsRegistration) {
    AdsManager::ShowAds(Action([this] {
        calls.push_back("first");
        // Registers while the reward is being handed out. If the list were cleared after the run,
        // "chained" would be lost; if it were walked live, it would run on the first reward
        // without a second video.
        AdsManager::ShowAds(Note("chained"));
    }));
    sdk->Reward();
    EXPECT_EQ(calls, (Calls{"first"}));
    sdk->Reward();
    EXPECT_EQ(calls, (Calls{"first", "chained"}));
}

TEST_F(AdsManagerTest, ADestroyedManagerNoLongerListens) {
    AdsManager::ShowAds(Note("success"));
    engine::Destroy(manager->gameObject());
    // Gives the destruction a frame to take effect. The callback had been registered before, so it
    // stays silent because no manager passes the reward on.
    Frames(1);
    EXPECT_EQ(AdsManager::Instance(), nullptr);
    sdk->Reward();
    EXPECT_TRUE(calls.empty());
}

// The whole path over the desktop service, frame by frame, as in a headless run.
class AdsManagerDesktopTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        auto service = std::make_unique<engine::RewardedVideoServiceDesktop>();
        desktop = service.get();
        engine::RewardedVideoService::SetCurrent(std::move(service));
    }
    void StartManager(engine::RewardedVideoSetting setting) {
        // The setting goes in before the manager exists, so it already holds when Start runs.
        desktop->SetAvailabilitySetting(setting);
        engine::GameObject::Create("AdsManager")->AddComponent<AdsManager>();
        Frames(2); // Start, then the first video has "loaded"
    }

    engine::RewardedVideoServiceDesktop* desktop = nullptr;
};

TEST_F(AdsManagerDesktopTest, TheRewardComesAfterTheVideoHasPlayed) {
    StartManager(engine::RewardedVideoSetting::Ready);
    int rewarded = 0, failed = 0;
    AdsManager::ShowAds(Action([&] { ++rewarded; }), Action([&] { ++failed; }));
    // Stops half a second before the end of the video; the next second goes half a second past it.
    // The reward thus falls between the two checks, and another video is ready by then.
    RunSeconds(engine::RewardedVideoServiceDesktop::VIDEO_SECONDS - 0.5);
    EXPECT_EQ(rewarded, 0);
    EXPECT_FALSE(AdsManager::IsAdvertismentReady()); // playing
    RunSeconds(1.0);
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(AdsManager::IsAdvertismentReady());
}

TEST_F(AdsManagerDesktopTest, NoneAndFailSettings) {
    StartManager(engine::RewardedVideoSetting::None);
    LogCapture log;
    int rewarded = 0, failed = 0;
    AdsManager::ShowAds(Action([&] { ++rewarded; }), Action([&] { ++failed; }));
    EXPECT_TRUE(log.Contains("ShowAds Ads not ready!"));

    // The setting takes effect without a new manager or a frame in between. The refused request
    // above registered nothing, so just the second one fails and failed is 1, not 2.
    desktop->SetAvailabilitySetting(engine::RewardedVideoSetting::Fail);
    AdsManager::ShowAds(Action([&] { ++rewarded; }), Action([&] { ++failed; }));
    RunSeconds(engine::RewardedVideoServiceDesktop::VIDEO_SECONDS + 1);
    EXPECT_EQ(rewarded, 0);
    EXPECT_EQ(failed, 1);
}

} // namespace
