/*
 * Runs a rewarded video service through whole shows and checks which notifications it sends, in
 * which order and at which frame. The fixture turns each notification into a short string in one
 * shared list, and the tests compare that list after advancing frames or seconds. Calls into the
 * service only set things going, so a frame has to pass before their results can be expected in
 * the list. One test plugs in its own presenter and ends the videos by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/platform/RewardedVideoServiceDesktop.h"
#include "support/WorldFixture.h"

using engine::RewardedVideoPresenter;
using engine::RewardedVideoServiceDesktop;
using engine::RewardedVideoSetting;

namespace {

// Writes every notification into one list, so order and timing can be checked together.
class RewardedVideoServiceDesktopTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        service = std::make_unique<RewardedVideoServiceDesktop>();
        service->onRewardedVideoAdOpened.Add(engine::Delegate<void()>([this] { events.push_back("opened"); }));
        service->onRewardedVideoAdClosed.Add(engine::Delegate<void()>([this] { events.push_back("closed"); }));
        service->onRewardedVideoAvailabilityChanged.Add(
            engine::Delegate<void(bool)>([this](bool a) { events.push_back(a ? "available" : "unavailable"); }));
        service->onRewardedVideoAdRewarded.Add(
            engine::Delegate<void(const engine::RewardedVideoPlacement&)>([this](auto&) { events.push_back("rewarded"); }));
        service->onRewardedVideoAdShowFailed.Add(engine::Delegate<void(const engine::RewardedVideoError&)>(
            [this](const engine::RewardedVideoError& e) { events.push_back("failed " + std::to_string(e.code)); }));
    }
    void TearDown() override {
        // The delegates hold a pointer to this fixture, so the service that calls them goes first,
        // in the reverse order of SetUp.
        service.reset();
        WorldFixture::TearDown();
    }
    // The setting is chosen before Init so that the first availability report already reflects it:
    // Ready yields "available", None yields "unavailable". The single frame lets that report
    // arrive.
    void Start(RewardedVideoSetting setting) {
        service->SetAvailabilitySetting(setting);
        service->Init("4fa1b07c", {engine::AdUnit::RewardedVideo});
        Frames(1);
    }

    std::unique_ptr<RewardedVideoServiceDesktop> service;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(RewardedVideoServiceDesktopTest, AVideoOpensPlaysThenRewardsAndCloses) {
    Start(RewardedVideoSetting::Ready);
    EXPECT_EQ(events, Events{"available"});
    ASSERT_TRUE(service->IsRewardedVideoAvailable());

    service->ShowRewardedVideo();
    EXPECT_EQ(events.size(), 1u); // nothing from inside the call
    // The state changes at once, although the "unavailable" notification waits for the next frame.
    EXPECT_FALSE(service->IsRewardedVideoAvailable());
    Frames(1);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(events, (Events{"available", "opened", "unavailable"}));

    service->ShowRewardedVideo(); // while one plays
    Frames(1);
    EXPECT_EQ(events.back(), "failed " + std::to_string(RewardedVideoServiceDesktop::NOT_AVAILABLE_ERROR));

    // Stops just short of the end, to show that the reward isn't given early; the next half second
    // then crosses the end.
    RunSeconds(RewardedVideoServiceDesktop::VIDEO_SECONDS - 0.2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "rewarded"), 0);
    RunSeconds(0.5);
    // The literal 509 pins the number behind NOT_AVAILABLE_ERROR, which the check above takes from
    // the constant itself. The refused second show leaves the running video alone, so it still
    // rewards and closes once.
    EXPECT_EQ(events, (Events{"available", "opened", "unavailable", "failed 509", "rewarded", "closed", "available"}));
    EXPECT_TRUE(service->IsRewardedVideoAvailable());
}

TEST_F(RewardedVideoServiceDesktopTest, SettingsAndAnUninitialisedService) {
    service->ShowRewardedVideo();
    EXPECT_FALSE(service->IsRewardedVideoAvailable());
    Frames(1);
    EXPECT_EQ(events, Events{"failed " + std::to_string(RewardedVideoServiceDesktop::NOT_INITIALIZED_ERROR)});
    events.clear();

    Start(RewardedVideoSetting::None);
    EXPECT_EQ(events, Events{"unavailable"});
    EXPECT_FALSE(service->IsRewardedVideoAvailable());
    events.clear();

    service->SetAvailabilitySetting(RewardedVideoSetting::Fail);
    // The list checked below holds only the failure, so this switch from None to Fail changes the
    // answer here without sending an availability notification.
    EXPECT_TRUE(service->IsRewardedVideoAvailable()); // looks ready, but every show fails
    service->ShowRewardedVideo();
    // Waits longer than a whole video, to show that no "opened", "rewarded" or "closed" follows a
    // forced failure.
    RunSeconds(RewardedVideoServiceDesktop::VIDEO_SECONDS + 0.5);
    EXPECT_EQ(events, Events{"failed " + std::to_string(RewardedVideoServiceDesktop::FORCED_FAILURE_ERROR)});

    RewardedVideoSetting parsed;
    EXPECT_TRUE(engine::ParseRewardedVideoSetting("fail", parsed));
    EXPECT_EQ(parsed, RewardedVideoSetting::Fail);
    EXPECT_FALSE(engine::ParseRewardedVideoSetting("Ready", parsed));
    EXPECT_FALSE(engine::ParseRewardedVideoSetting("", parsed));
}

// A stand-in for the windowed presenter: the test plays the player's part.
class ScriptedPresenter : public RewardedVideoPresenter {
public:
    // Keeps the callback instead of calling it, so a video stays open until the test reports an
    // outcome.
    void Begin(float lengthSeconds, Finished done) override {
        length = lengthSeconds;
        finished = std::move(done);
    }
    float length = 0;
    Finished finished;
};

TEST_F(RewardedVideoServiceDesktopTest, APluggedInPresenterDecidesHowTheVideoEnds) {
    auto presenter = std::make_unique<ScriptedPresenter>();
    // Ownership moves to the service on the next line; this pointer is how the test still reaches
    // the presenter.
    ScriptedPresenter* p = presenter.get();
    service->SetPresenter(std::move(presenter));
    Start(RewardedVideoSetting::Ready);
    events.clear();

    service->ShowRewardedVideo();
    Frames(1);
    ASSERT_TRUE(p->finished);
    EXPECT_FLOAT_EQ(p->length, RewardedVideoServiceDesktop::VIDEO_SECONDS);
    RunSeconds(10);
    EXPECT_EQ(events, (Events{"opened", "unavailable"})); // it plays as long as the presenter says

    // Copied because the next Begin overwrites p->finished, and the first video's callback is
    // needed again at the end.
    auto finished = p->finished;
    finished(RewardedVideoPresenter::Outcome::Closed);
    finished(RewardedVideoPresenter::Outcome::Watched); // a second report of the same video is ignored
    Frames(1);
    EXPECT_EQ(events, (Events{"opened", "unavailable", "closed", "available"}));

    events.clear();
    service->ShowRewardedVideo();
    Frames(1);
    p->finished(RewardedVideoPresenter::Outcome::Watched);
    Frames(1);
    EXPECT_EQ(events, (Events{"opened", "unavailable", "rewarded", "closed", "available"}));
    // The second video has already ended, so a stale report must add nothing to its five
    // notifications.
    finished(RewardedVideoPresenter::Outcome::Watched); // the first video's report, late
    Frames(2);
    EXPECT_EQ(events.size(), 5u);
}

} // namespace
