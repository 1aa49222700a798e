// The garage's upgrade buttons and starter-car rule, the result screen's reward, and the HUD's
// counters and trick messages, on the real panel templates and design data.
#include "GUIFixture.h"
#include "engine/platform/GameServicesDesktop.h"
#include "engine/platform/HapticsDesktop.h"
#include "engine/platform/RewardedVideoService.h"
#include "engine/platform/RewardedVideoServiceManual.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/design_data/GDManager.h"
#include "game/framework/TimeHelper.h"
#include "game/progress/UserDataController.h"
#include "game/race/GameController.h"
#include "game/race/GeneratedTrackData.h"
#include "game/race/RaceReward.h"
#include "game/services/AdsManager.h"
#include "game/ui/BaseCounterAnimator.h"
#include "game/ui/CarUpgradeButton.h"
#include "game/ui/DrivingTrickItem.h"
#include "game/ui/DrivingTricksSubPanel.h"
#include "game/ui/BasePopupPanel.h"
#include "game/ui/GarageCanvas.h"
#include "game/ui/GetCarPanel.h"
#include "game/ui/MainBottomPanel.h"
#include "game/ui/MainTopPanel.h"
#include "game/ui/NewTrackReveal.h"
#include "game/ui/ProgressBarAnimator.h"
#include "game/ui/RaceFinishedPanel.h"
#include "game/util/Format.h"
#include "support/LogCapture.h"

using drift::AdsManager;
using drift::CarUpgradeButton;
using drift::MainBottomPanel;
using drift::RaceFinishedPanel;
using drift::UpgradeType;
using Outcome = drift::MainBottomPanel::UpgradeOutcome;

namespace {

class GarageScreensTest : public GUIFixture {
protected:
    void SetUp() override {
        GUIFixture::SetUp();
        MakeScreenRoot();
        auto service = std::make_unique<engine::RewardedVideoServiceManual>();
        sdk = service.get();
        engine::RewardedVideoService::SetCurrent(std::move(service));
        engine::GameObject::Create("Ads")->AddComponent<AdsManager>();
        engine::GameObject::Create("Timers")->AddComponent<drift::TimeHelper>();
        drift::LocalizationManager::SetLanguage(drift::SystemLanguage::English);
        gd = engine::GameObject::Create("Managers")->AddComponent<drift::GDManager>();
        drift::DI::DependencyInjector::ClearAll();
        drift::DI::DependencyInjector::MakeDependenciesInjected(manager);
        Frames(1);
        progress = gd->userDataController();
        ASSERT_NE(progress, nullptr);
        progress->LoadSavedUserData(nullptr);
    }
    CarUpgradeButton* EngineButton(MainBottomPanel* panel) {
        for (auto& b : panel->upgradeButtons)
            if (b && b->type == UpgradeType::Engine) return b.get();
        return nullptr;
    }
    static bool On(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }
    static bool TextIn(engine::GameObject* root, const std::string& wanted) {
        for (auto* t : root->GetComponentsInChildren<engine::Text>())
            if (t->text() == wanted) return true;
        return false;
    }
    int EngineLevel() const {
        return progress->GetCurrentUpgradeLvl(progress->LastSelectedCarId, UpgradeType::Engine);
    }

    // All three are borrowed pointers that SetUp fills anew for each test; the fixture deletes
    // none of them.
    engine::RewardedVideoServiceManual* sdk = nullptr;
    drift::GDManager* gd = nullptr;
    drift::UserDataController* progress = nullptr;
};

TEST(RaceRewardTest, TheStarsEntryOfTheListPlusTheGemsPickedUp) {
    struct Case {
        std::vector<int> list;
        int stars, gems, expected;
    } cases[] = {
        {{10, 20, 30}, 2, 5, 25}, {{10, 20, 30}, 3, 0, 30},
        {{10, 20, 30}, 1, 7, 17}, {{10, 20, 30}, 0, 0, 10}, // clamped to the list
        {{15}, 3, 2, 17},                                   // one entry pays for any star count
        {{15}, 1, 0, 15},         {{}, 2, 4, 34},           // no list: the plain race reward (30 here)
    };
    for (const Case& c : cases)
        EXPECT_EQ(drift::RaceReward::ComputeBaseGemsReward(c.list, c.stars, c.gems, 30), c.expected)
            << c.stars << " stars, " << c.gems << " gems";
}

TEST(StarterCarOfferTest, TracksTwoThreeAndEveryThirdBelowTwentyOncePerTrackWhileLocked) {
    // The range runs past twenty on purpose: 21 and 24 are multiples of three but must give no
    // offer. Zero is a multiple of three as well and must give none either.
    for (int n = 0; n <= 24; ++n) {
        bool expected = n == 2 || n == 3 || n == 6 || n == 9 || n == 12 || n == 15 || n == 18;
        EXPECT_EQ(drift::GarageCanvas::ShouldOfferStarterCar(n, 0, false), expected) << "track " << n;
    }
    // The second argument is the track of the last offer. With 6 the same track is refused, while
    // the loop above gets its offer on track 6 with 0 there.
    EXPECT_FALSE(drift::GarageCanvas::ShouldOfferStarterCar(6, 6, false)) << "already shown on this track";
    EXPECT_FALSE(drift::GarageCanvas::ShouldOfferStarterCar(6, 0, true)) << "the car is the player's already";
}

// Tries both sides of the price limit: 39 gems against a price of 40 must change neither money nor
// level, and 40 gems must buy the level and leave exactly 0.
TEST_F(GarageScreensTest, AnUpgradeIsBoughtWithExactlyEnoughGemsAndNotWithOneLess) {
    // The engine's first two levels cost 40 and 80 gems.
    progress->setHardMoney(39);
    auto* panel = manager->Show<MainBottomPanel>();
    ASSERT_NE(panel, nullptr);
    CarUpgradeButton* button = EngineButton(panel);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(On(button->grayBackGO));
    EXPECT_EQ(button->gemsCostText->text(), "40");
    EXPECT_EQ(panel->OnUpgradeButtonClick(UpgradeType::Engine), Outcome::Nothing);
    EXPECT_EQ(progress->hardMoney(), 39);
    EXPECT_EQ(EngineLevel(), 0);

    progress->setHardMoney(40);
    // The money was set directly on the progress data while the panel was open, so the panel is
    // refreshed by hand before its grey back is checked.
    panel->UpdateControls();
    EXPECT_FALSE(On(button->grayBackGO));
    EXPECT_EQ(panel->OnUpgradeButtonClick(UpgradeType::Engine), Outcome::Bought);
    EXPECT_EQ(progress->hardMoney(), 0);
    EXPECT_EQ(EngineLevel(), 1);
    // The button moves on to the next level, which the player cannot pay for.
    EXPECT_EQ(button->upgradeValueGUIText->text(), "LVL 2");
    // UpdateControls is not called after the purchase, so the click itself has to bring the button
    // to the new level, price and grey back.
    EXPECT_EQ(button->gemsCostText->text(), "80");
    EXPECT_TRUE(On(button->grayBackGO));
}

TEST_F(GarageScreensTest, AVideoLevelIsNeverGreyAndIsBoughtOnlyWhenTheVideoRewards) {
    // Setting level 2 directly skips the two levels paid with gems. The balance therefore stays at
    // 0, which also shows that the video level needs no gems.
    progress->SetCurrentUpgradeLvl(progress->LastSelectedCarId, UpgradeType::Engine, 2); // level 3 is a video
    auto* panel = manager->Show<MainBottomPanel>();
    CarUpgradeButton* button = EngineButton(panel);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(On(button->adsPanelGO));
    EXPECT_FALSE(On(button->pricePanelGO));
    EXPECT_FALSE(On(button->grayBackGO));

    // Availability is read at the click: the same button gives Nothing without a video and
    // VideoAsked as soon as there is one, with no refresh of the panel in between.
    sdk->available = false;
    EXPECT_EQ(panel->OnUpgradeButtonClick(UpgradeType::Engine), Outcome::Nothing);
    sdk->available = true;
    EXPECT_EQ(panel->OnUpgradeButtonClick(UpgradeType::Engine), Outcome::VideoAsked);
    EXPECT_EQ(EngineLevel(), 2) << "nothing until the video has rewarded";
    // Plays the part of the finished video. Only this call raises the level from 2 to 3; the click
    // before it just asked for the video.
    sdk->Reward();
    EXPECT_EQ(EngineLevel(), 3);
    EXPECT_EQ(progress->hardMoney(), 0);
}

TEST_F(GarageScreensTest, AtTheLastLevelOnlyTheMaxSignShowsAndTheButtonIsOff) {
    // With this much money a refusal can't come from the price, so the last level must be what
    // stops the purchase.
    progress->setHardMoney(10000);
    progress->SetCurrentUpgradeLvl(progress->LastSelectedCarId, UpgradeType::Engine, 8);
    auto* panel = manager->Show<MainBottomPanel>();
    CarUpgradeButton* button = EngineButton(panel);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(On(button->maxPanelGO));
    EXPECT_FALSE(On(button->pricePanelGO));
    EXPECT_FALSE(On(button->adsPanelGO));
    EXPECT_FALSE(On(button->grayBackGO));
    EXPECT_FALSE(button->mainButton->interactable);
    EXPECT_EQ(button->upgradeValueGUIText->text(), "LVL 8");
    // The handler is called directly, past the button that is no longer interactable, so it has to
    // refuse by itself and leave the gems alone.
    EXPECT_EQ(panel->OnUpgradeButtonClick(UpgradeType::Engine), Outcome::Nothing);
    EXPECT_EQ(progress->hardMoney(), 10000);
}

// Tapping on through the gem levels stops at a level that costs a video: it takes a press of its own.
TEST_F(GarageScreensTest, AVideoLevelRightAfterAGemLevelNeedsItsOwnPress) {
    progress->setHardMoney(1000);
    progress->SetCurrentUpgradeLvl(progress->LastSelectedCarId, UpgradeType::Engine, 1); // level 2: gems, 3: video
    auto* panel = manager->Show<MainBottomPanel>();
    EXPECT_EQ(panel->OnUpgradeButtonClick(UpgradeType::Engine), Outcome::Bought);
    for (int i = 0; i < 8; ++i) { // the same burst of taps, four a second for two seconds
        RunSeconds(0.25);
        EXPECT_EQ(panel->OnUpgradeButtonClick(UpgradeType::Engine), Outcome::Nothing) << "tap " << i;
    }
    EXPECT_EQ(sdk->showCalls, 0);
    RunSeconds(MainBottomPanel::VIDEO_LEVEL_PRESS_GAP + 0.05); // a pause, then a press of its own
    EXPECT_EQ(panel->OnUpgradeButtonClick(UpgradeType::Engine), Outcome::VideoAsked);
    EXPECT_EQ(sdk->showCalls, 1);
    EXPECT_EQ(panel->OnUpgradeButtonClick(UpgradeType::Engine), Outcome::Nothing) << "the video is on its way";
}

// Signed out, the ranks button says why nothing opens.
TEST_F(GarageScreensTest, RanksSignedOutSaysToSignIn) {
    engine::GameServices::SetCurrent(std::make_unique<engine::GameServicesDesktop>());
    auto* panel = manager->Show<MainBottomPanel>();
    panel->OnRanksButtonClick();
    RunSeconds(0.4);
    auto* popup = manager->GetPanelFromInstances<drift::BasePopupPanel>();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->gameObject()->activeInHierarchy());
    EXPECT_TRUE(TextIn(popup->gameObject(), "Sign in to the game services to see the rankings."));
    engine::GameServices::SetCurrent(nullptr);
}

// The starter car's picture wears that car's paint, as the shop shows it.
TEST_F(GarageScreensTest, TheStarterCarPictureWearsTheCarsPaint) {
    auto* offer = manager->Show<drift::GetCarPanel>();
    ASSERT_NE(offer, nullptr);
    const drift::CarColor* paint = progress->GetLastSelectedCorColorForCar(offer->carIdToGet());
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(offer->paintBody->color, paint->color);
    EXPECT_EQ(offer->header->text(), "Sparrow");
}

// The NEW TRACK banner waits while the starter-car offer dims the garage, then pops.
TEST_F(GarageScreensTest, TheNewTrackBannerWaitsForTheStarterCarOfferToClose) {
    drift::NewTrackReveal::ResetForTests();
    auto* go = engine::GameObject::Create("TrackGroup");
    auto* reveal = go->AddComponent<drift::NewTrackReveal>();
    reveal->banner = engine::GameObject::Create("NewTrackBanner", go->transform());
    reveal->banner->SetActive(false); // as the reveal leaves it when enabled
    drift::GeneratedTrackData track;
    track.trackNum = 1;
    reveal->OnRaceLoadingFinished(track); // the first garage of the run
    auto* offer = manager->Show<drift::GetCarPanel>();
    ASSERT_NE(offer, nullptr);
    track.trackNum = 2;
    reveal->OnRaceLoadingFinished(track);
    RunSeconds(1.5);
    EXPECT_FALSE(reveal->banner->activeSelf()) << "hidden under the offer";
    offer->Hide();
    RunSeconds(0.2);
    EXPECT_TRUE(reveal->banner->activeSelf());
    drift::NewTrackReveal::ResetForTests();
}

// Without a race the result screen has one star, no gems and the first track's rewards: 5.
TEST_F(GarageScreensTest, TheRewardIsPaidOnceWhicheverButtonsArePressedAndInWhateverOrder) {
    LogCapture log;
    auto* panel = manager->Show<RaceFinishedPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(log.Contains("trackSettings == null!! using first"));
    ASSERT_EQ(panel->baseGemsReward, 5);
    EXPECT_EQ(panel->justClaimBonusText->text(), "5");
    EXPECT_EQ(panel->bonusAdAdditionalGemsText->text(), "15");
    EXPECT_EQ(panel->bonusAdMultiplierText->text(), "BONUS x3");
    RunSeconds(0.6); // the buttons' settle time

    panel->OnWatchBonusAddButtonClick(); // the video starts...
    EXPECT_EQ(sdk->showCalls, 1);
    panel->OnGlobalBackButtonClick(); // ...and the back key takes the plain reward meanwhile
    panel->OnJustClaimButtonClick();
    panel->OnJustClaimButtonClick();
    sdk->Reward(); // a video that completes after the claim pays nothing more
    EXPECT_EQ(progress->hardMoney(), 5);
    panel->OnWatchBonusAddButtonClick();
    EXPECT_EQ(sdk->showCalls, 1) << "no video once the reward is taken";

    // The next result: the video pays three times the reward, and the claim button then nothing.
    panel->Hide();
    manager->Show<RaceFinishedPanel>();
    RunSeconds(0.6);
    panel->OnWatchBonusAddButtonClick();
    sdk->Reward();
    EXPECT_EQ(progress->hardMoney(), 5 + 15);
    EXPECT_FALSE(panel->justClaimBonusButtonGO->activeSelf());
    panel->OnJustClaimButtonClick();
    EXPECT_EQ(progress->hardMoney(), 20);
}

// The back key pressed while the result screen's video plays (the phone's video screen would take
// it) neither claims the plain reward nor leaves: the video pays in full when it ends.
TEST_F(GarageScreensTest, TheBackKeyDuringAVideoLeavesTheVideoItsReward) {
    auto* panel = manager->Show<RaceFinishedPanel>();
    RunSeconds(0.6);
    panel->OnWatchBonusAddButtonClick();
    Back();
    EXPECT_EQ(progress->hardMoney(), 0) << "nothing claimed under the video";
    sdk->Reward();
    EXPECT_EQ(progress->hardMoney(), 15);
    Back(); // the video over, the key claims or leaves again
    EXPECT_EQ(progress->hardMoney(), 15);
}

// Claiming buzzes seven light taps, 0.1 s apart after 0.3 s, unless vibration is off.
TEST_F(GarageScreensTest, ClaimingVibratesSevenTimesUnlessVibrationIsOff) {
    auto haptics = std::make_unique<engine::HapticsDesktop>();
    engine::HapticsDesktop* motor = haptics.get();
    engine::Haptics::SetCurrent(std::move(haptics));
    auto* panel = manager->Show<RaceFinishedPanel>();
    panel->animationDelayForBonuses = 100; // stay on the screen
    RunSeconds(0.6);
    panel->OnJustClaimButtonClick();
    RunSeconds(0.25);
    EXPECT_EQ(motor->totalPlayCount(), 0);
    RunSeconds(1);
    EXPECT_EQ(motor->playCount(engine::HapticPattern::LightImpact), 7);

    motor->ResetCounts();
    progress->userSettings.VibrateOn = false;
    panel->Hide();
    manager->Show<RaceFinishedPanel>();
    RunSeconds(0.6);
    panel->OnJustClaimButtonClick();
    RunSeconds(1.5);
    EXPECT_EQ(motor->totalPlayCount(), 0);
    engine::Haptics::SetCurrent(nullptr);
}

// The result screen opens under a finger that may still be steering: neither a tap in its first
// moments nor a press that began before it was shown starts a video or takes the reward.
TEST_F(GarageScreensTest, TheResultButtonsTakeNoPressUntilTheyHaveSettled) {
    auto centreOf = [&](RaceFinishedPanel* panel, const char* path) {
        ui->UpdateLayout();
        engine::Rect r = panel->transform()->Find(path)->gameObject()->GetComponent<engine::RectTransform>()->screenRect();
        return engine::Vector2{r.x + 0.5f * r.width, r.y + 0.5f * r.height};
    };
    auto tap = [&](engine::Vector2 at, int holdFrames = 2) {
        input.AddPress({engine::Time::frameCount() + 1, at, holdFrames});
        Frames(holdFrames + 2);
    };

    // A press held from before the screen, let go over the video button once it listens.
    auto* panel = manager->Show<RaceFinishedPanel>();
    RunSeconds(RaceFinishedPanel::SLIDE_IN_SECONDS + 0.1); // where the button comes to rest
    engine::Vector2 video = centreOf(panel, "ResultWindow/VideoButton");
    panel->Hide();
    input.AddPress({engine::Time::frameCount() + 1, video, 60});
    Frames(3);
    panel = manager->Show<RaceFinishedPanel>();
    RunSeconds(1.2);
    EXPECT_EQ(sdk->showCalls, 0) << "a press from before the screen never presses its button";
    panel->Hide();

    panel = manager->Show<RaceFinishedPanel>();
    EXPECT_FALSE(panel->buttonsListening());
    tap(video); // 54 ms after the crash, say
    panel->OnWatchBonusAddButtonClick(); // wherever the window is while it slides in
    EXPECT_EQ(sdk->showCalls, 0);
    panel->OnJustClaimButtonClick();
    EXPECT_EQ(progress->hardMoney(), 0) << "nor does a claim during the settle time";
    RunSeconds(RaceFinishedPanel::BUTTONS_SETTLE_SECONDS);
    EXPECT_TRUE(panel->buttonsListening());
    tap(video);
    EXPECT_EQ(sdk->showCalls, 1);
    tap(video); // a second press while the video plays asks for nothing more
    EXPECT_EQ(sdk->showCalls, 1);
}

TEST_F(GarageScreensTest, TheClaimButtonComesAfterItsDelay) {
    auto* panel = manager->Show<RaceFinishedPanel>();
    EXPECT_FALSE(panel->justClaimBonusButtonGO->activeSelf());
    // 1.2 s lies before the 1.5 s delay and 1.2 + 0.5 = 1.7 s after it, so the test does not
    // depend on the exact frame in which the button appears.
    RunSeconds(1.2);
    EXPECT_FALSE(panel->justClaimBonusButtonGO->activeSelf());
    RunSeconds(0.5); // the design data's 1.5 s
    EXPECT_TRUE(panel->justClaimBonusButtonGO->activeSelf());
}

// Without a video the claim button comes up into the video button's place and the window closes in
// around it, leaving no empty gap.
TEST_F(GarageScreensTest, WithoutAVideoTheClaimButtonTakesItsPlaceAndTheWindowShrinks) {
    struct Layout {
        engine::Rect window, video, claim;
        bool videoShown;
    };
    // Shows the result once and records where things stand. Availability is set before Show, so
    // the panel opens with the right offer, and the rectangles are copied before Hide.
    auto layout = [&](bool videoReady) {
        sdk->available = videoReady;
        auto* panel = manager->Show<RaceFinishedPanel>();
        RunSeconds(1.7); // the claim button is up
        // A path that isn't found gives an empty rectangle instead of a crash, so a renamed
        // template object shows up as wrong numbers in the checks below.
        auto rectOf = [&](const char* path) {
            auto* t = panel->transform()->Find(path);
            return t ? t->gameObject()->GetComponent<engine::RectTransform>()->screenRect() : engine::Rect{};
        };
        Layout r{rectOf("ResultWindow"), rectOf("ResultWindow/VideoButton"), rectOf("ResultWindow/ClaimSlot/ClaimButton"),
                 panel->watchAdButtonGO->activeSelf()};
        panel->Hide();
        return r;
    };
    Layout with = layout(true), without = layout(false);
    ASSERT_TRUE(with.videoShown);
    ASSERT_FALSE(without.videoShown);
    auto top = [](const engine::Rect& r) { return r.y + r.height; }; // screen y grows upwards
    // The gap between the window's top edge and its first button must be the same in both layouts,
    // whether that button is the video one or the claim one.
    EXPECT_NEAR(top(without.window) - top(without.claim), top(with.window) - top(with.video), 1.f);
    // The window loses the height of the video button and 20 units more.
    EXPECT_NEAR(without.window.height, with.window.height - with.video.height - 20, 1.f);
    EXPECT_GT(without.claim.y, without.window.y) << "the claim button stays inside the window";
}

// A wrecked car earns no stars: the wreck heart comes straight under the track number, with no
// empty star row above it (the fixture has no player car, so the race reads as a wreck).
TEST_F(GarageScreensTest, AfterAWreckTheHeartTakesTheStarsPlace) {
    auto* panel = manager->Show<RaceFinishedPanel>();
    RunSeconds(1.0);
    auto rectOf = [&](const char* path) {
        auto* t = panel->transform()->Find(path);
        return t && t->gameObject()->activeInHierarchy() ? t->gameObject()->GetComponent<engine::RectTransform>()->screenRect()
                                                          : engine::Rect{};
    };
    engine::Rect track = rectOf("ResultWindow/ResultTrack"), heart = rectOf("ResultWindow/NoHP");
    ASSERT_GT(heart.height, 0.f) << "the wreck heart shows";
    EXPECT_NEAR(track.y - (heart.y + heart.height), 20.f, 1.f) << "one layout spacing between them"; // screen y grows upwards
}

TEST_F(GarageScreensTest, ACounterClosesAboutSixtyThreePercentOfTheGapASecondAndSnapsAtTheEnd) {
    auto* go = engine::GameObject::Create("Counter");
    go->AddComponent<engine::RectTransform>();
    auto* text = go->AddComponent<engine::Text>();
    auto* counter = go->AddComponent<drift::BaseCounterAnimator>();
    counter->counter = text;
    counter->format = "{0:f0} gems";
    counter->SetCurrentValue(0);
    EXPECT_EQ(text->text(), "0 gems");
    counter->SetTargetValue(100);
    // Closing the gap in proportion to what is left leaves about 1/e of it after one second: 100 *
    // (1 - 0.37) is about 63. The tolerance of 1 leaves room for the frame steps.
    RunSeconds(1);
    EXPECT_NEAR(counter->currentValue, 63.6f, 1.f);
    EXPECT_FALSE(counter->animationFinished);
    RunSeconds(7);
    // Compared exactly on purpose. After 8 s the curve alone would stand near 99.97 and never
    // quite arrive, so only the final snap can give 100.
    EXPECT_EQ(counter->currentValue, 100.f);
    EXPECT_TRUE(counter->animationFinished);
    EXPECT_EQ(text->text(), "100 gems");

    // The bar's width is its full width times the value as a percentage.
    auto* barGo = engine::GameObject::Create("Bar");
    auto* bar = barGo->AddComponent<engine::RectTransform>();
    bar->SetSize({400, 40});
    auto* progressBar = barGo->AddComponent<drift::ProgressBarAnimator>();
    progressBar->counter = barGo->AddComponent<engine::Text>();
    progressBar->progressBarTransform = bar;
    // Switching the component off and on makes it take the width after the transform was assigned.
    // The bar is 400 wide then, so a value of 25 gives 400 * 25 / 100 = 100, with the height left
    // at 40.
    progressBar->setEnabled(false);
    progressBar->setEnabled(true); // records the full width
    progressBar->SetCurrentValue(25);
    EXPECT_EQ(bar->size(), (engine::Vector2{100, 40}));
}

TEST_F(GarageScreensTest, TrickMessagesGrowThePoolToWhatIsOnScreenAndAreReusedAfterTheyFade) {
    auto* top = manager->Show<drift::MainTopPanel>();
    ASSERT_NE(top, nullptr);
    auto* tricks = top->gameObject()->GetComponentInChildren<drift::DrivingTricksSubPanel>();
    ASSERT_NE(tricks, nullptr);
    for (int i = 0; i < 5; ++i)
        drift::GameController::onDrivingTrickDone.Raise(drift::DrivingTricks::CloseCall);
    ASSERT_EQ(tricks->tricksPool.size(), 5u);
    // Stacked one message height apart, newest at the bottom; what would climb into the top bar
    // retires early: four of the five fit.
    std::vector<float> shownAt;
    for (auto& item : tricks->tricksPool)
        if (item->gameObject()->activeSelf()) shownAt.push_back(item->rectTransform->anchoredPosition().y);
    EXPECT_EQ(shownAt, (std::vector<float>{360, 240, 120, 0}));
    EXPECT_EQ(tricks->tricksPool[4]->trickNameText->text(), "Close Call +0"); // no race: no score

    RunSeconds(2.2); // past their two seconds, and past a frame divisible by 7
    for (auto& item : tricks->tricksPool)
        EXPECT_FALSE(item->gameObject()->activeSelf());
    drift::GameController::onDrivingTrickDone.Raise(drift::DrivingTricks::Zombie);
    EXPECT_EQ(tricks->tricksPool.size(), 5u);
    EXPECT_EQ(tricks->tricksPool[0]->trickNameText->text(), "Zombie Slam +0");
    EXPECT_TRUE(tricks->tricksPool[0]->gameObject()->activeSelf());
}

// "Near Miss" then "Zombie Slam" a moment later: over their whole lives the two texts never share a
// pixel row, whatever the gap between them.
TEST_F(GarageScreensTest, TwoTricksCloseTogetherNeverCoverEachOther) {
    auto* top = manager->Show<drift::MainTopPanel>();
    auto* tricks = top->gameObject()->GetComponentInChildren<drift::DrivingTricksSubPanel>();
    ASSERT_NE(tricks, nullptr);
    for (int gapFrames : {0, 1, 5, 17, 40, 90}) {
        tricks->HideAll();
        drift::GameController::onDrivingTrickDone.Raise(drift::DrivingTricks::NearMiss);
        Frames(gapFrames);
        drift::GameController::onDrivingTrickDone.Raise(drift::DrivingTricks::Zombie);
        for (int frame = 0; frame < 150; ++frame) {
            ui->UpdateLayout();
            std::vector<engine::Rect> shown;
            for (auto& item : tricks->tricksPool)
                if (item->gameObject()->activeInHierarchy())
                    shown.push_back(item->trickNameText->gameObject()->GetComponent<engine::RectTransform>()->screenRect());
            for (size_t a = 0; a < shown.size(); ++a)
                for (size_t b = a + 1; b < shown.size(); ++b) {
                    bool apart = shown[a].y + shown[a].height <= shown[b].y || shown[b].y + shown[b].height <= shown[a].y;
                    ASSERT_TRUE(apart) << "gap " << gapFrames << " frames, frame " << frame;
                }
            Frames(1);
        }
    }
}

// Everything on the garage's screens follows a language change at once, the upgrade levels included.
TEST_F(GarageScreensTest, TheUpgradeLevelsFollowALanguageChangeAtOnce) {
    auto* panel = manager->Show<MainBottomPanel>();
    CarUpgradeButton* button = EngineButton(panel);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->upgradeValueGUIText->text(), "LVL 1");
    drift::LocalizationManager::SetLanguage(drift::SystemLanguage::Russian);
    EXPECT_EQ(button->upgradeValueGUIText->text(), "УР. 1");
    drift::LocalizationManager::SetLanguage(drift::SystemLanguage::English);
    EXPECT_EQ(button->upgradeValueGUIText->text(), "LVL 1");
}

// The car multiplier under the track number follows a bought upgrade without a state change.
TEST_F(GarageScreensTest, TheTopBarMultiplierFollowsABoughtUpgrade) {
    auto* top = manager->Show<drift::MainTopPanel>();
    auto* bottom = manager->Show<MainBottomPanel>();
    Frames(1);
    const std::string before = top->scoresMultiplyerText->text();
    progress->SetCurrentUpgradeLvl(progress->LastSelectedCarId, UpgradeType::Engine, 5);
    progress->setHardMoney(1000);
    ASSERT_EQ(bottom->OnUpgradeButtonClick(UpgradeType::Turbo), Outcome::Bought);
    Frames(1);
    EXPECT_NE(top->scoresMultiplyerText->text(), before);
    EXPECT_EQ(top->scoresMultiplyerText->text(),
              drift::Format("x{0:f1}", progress->GetScoresMultiplierForCar(progress->LastSelectedCarId)));
}

} // namespace
