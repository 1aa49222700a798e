// The shop screen over its showroom, opened as the shop scene has it: the row of real car templates,
// the shop canvas and the real ShopPanel template.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/cars/Car.h"
#include "game/cars/CarBot.h"
#include "game/cars/SmokeController.h"
#include "game/ui/BasePopupPanel.h"
#include "game/ui/CarColorGUIItem.h"
#include "game/ui/CarScroller.h"
#include "game/ui/Cars3DRuller.h"
#include "game/ui/ShopCanvas.h"
#include "game/ui/ShopPanel.h"
#include "MenusFixture.h"

using namespace drift;

namespace {

// The shop is not opened in SetUp: each test first puts the progress in place and then calls
// OpenShop, so the panel is built from that state.
class ShopTest : public MenusFixture {
protected:
    void SetUp() override {
        MenusFixture::SetUp();
        // The event is static and the handler holds this, so one left from an earlier fixture
        // would write into a destroyed object. TearDown clears it for the same reason.
        ShopPanel::onLeaveShop.Clear();
        ShopPanel::onLeaveShop.Subscribe([this] { ++leaves; });
    }
    void TearDown() override {
        ShopPanel::onLeaveShop.Clear();
        // Tests subscribe lambdas that refer to their own locals, which are gone by now.
        ShopCanvas::onShopGUILoaded.Clear();
        MenusFixture::TearDown();
    }

    // Builds the showroom first and the canvas second, then gives them three frames to load before
    // asking for the panel. The ruller needs its marker and holder set before those frames run.
    // Call it once per test, before ShowCar or Controls.
    ShopPanel* OpenShop() {
        auto* rullerGo = engine::GameObject::Create("CarsRuller");
        ruller = rullerGo->AddComponent<Cars3DRuller>();
        auto* marker = engine::GameObject::Create("CenterPos");
        marker->transform()->SetParent(rullerGo->transform());
        auto* holder = engine::GameObject::Create("CarsHolder");
        holder->transform()->SetParent(rullerGo->transform());
        ruller->centerPosMarker = marker;
        ruller->carsHolder = holder;
        ruller->carDistance = 7;
        MakeScreenRoot<ShopCanvas>("ShopCanvas");
        Frames(3);
        shop = manager->GetPanelFromInstances<ShopPanel>();
        return shop;
    }
    // Puts the carousel on car index (display order), snapped there, and lets the panel follow.
    void ShowCar(int index) {
        // The bar runs from 0 to 1 over the gaps between cars, not over the cars: with nine cars,
        // index 2 is 2/8 = 0.25.
        float v = float(index) / float(shop->sortedCars.size() - 1);
        shop->scrollToFollow->SetValue(v);
        // The target is put on the same spot, otherwise the carousel could glide off to an older
        // one in later frames.
        engine::World::Get().FindObjectOfType<CarScroller>()->targetPos = v;
        shop->UpdateCurrentCar();
    }
    static bool Shown(engine::Component* c) { return c && c->gameObject()->activeSelf(); }
    // Puts the visible controls into one string, each followed by a space. A single comparison
    // thus proves both what is shown and that the rest is hidden.
    std::string Controls() const {
        std::string s;
        if (Shown(shop->playButton.get())) s += "play ";
        if (Shown(shop->buyForGemsButton.get())) s += "gems:" + shop->buyForGemsButtonText->text() + " ";
        if (Shown(shop->buyForAdsButton.get())) s += "ads:" + shop->buyForAdsButtonText->text() + " ";
        if (shop->carIsUnavailableByLvlGo->activeSelf()) s += "unavailable ";
        return s;
    }

    Cars3DRuller* ruller = nullptr;
    ShopPanel* shop = nullptr;
    int leaves = 0;
};

// Index is v times (n - 1), with halves going to the even neighbour: 0.625 * 4 = 2.5 gives 2,
// while 0.875 * 4 = 3.5 gives 4. Values outside 0 to 1 end at the first or last car, and a count
// of one or none gives 0.
TEST(ShopIndexRounding, NearestCarAndSnapPosition) {
    struct Case {
        float v;
        int n;
        int index;
    } cases[] = {{0.625f, 5, 2}, {0.875f, 5, 4}, {0.375f, 5, 2}, {0.125f, 5, 0}, {0.f, 5, 0}, {1.f, 5, 4},
                 {-0.3f, 5, 0},  {1.4f, 5, 4},   {0.7f, 1, 0},   {0.7f, 0, 0}};
    for (auto& c : cases) EXPECT_EQ(ShopPanel::NearestCarIndex(c.v, c.n), c.index) << c.v << " of " << c.n;

    // Five cars stand 0.25 apart, so 0.6 is nearest to 0.5. With a single car there are no gaps to
    // divide by, and the answer is 0.
    EXPECT_FLOAT_EQ(CarScroller::NearestSnap(0.6f, 5), 0.5f);
    EXPECT_FLOAT_EQ(CarScroller::NearestSnap(0.9f, 2), 1.f);
    EXPECT_FLOAT_EQ(CarScroller::NearestSnap(0.9f, 1), 0.f);
    EXPECT_FLOAT_EQ(CarScroller::NearestSnap(1.3f, 5), 1.f);
}

TEST_F(ShopTest, OpeningPlacesEveryStillCarAndFinishesTheLoadOnce) {
    int loaded = 0, once = 0;
    // Both callbacks are registered before opening, since the load finishes inside OpenShop.
    ShopCanvas::onShopGUILoaded.Subscribe([&] { ++loaded; });
    ShopCanvas::AddActionOnShopGUILoaded([&] { ++once; });
    ASSERT_TRUE(OpenShop());
    Frames(2);

    ASSERT_EQ(ruller->carInstances.size(), shop->sortedCars.size());
    ASSERT_EQ(shop->sortedCars.size(), 9u);
    for (size_t i = 0; i < ruller->carInstances.size(); ++i) {
        Car* car = ruller->carInstances[i].get();
        ASSERT_TRUE(car);
        // The showroom uses the real car templates, so driving, smoke and bot must all be switched
        // off for the car to stand still.
        EXPECT_FALSE(car->enabled()) << i;
        EXPECT_FALSE(car->gameObject()->GetComponent<SmokeController>()->enabled()) << i;
        ASSERT_TRUE(car->gameObject()->GetComponent<CarBot>()) << i;
        EXPECT_FALSE(car->gameObject()->GetComponent<CarBot>()->enabled()) << i;
        EXPECT_NEAR(car->transform()->position().x, -7.f * float(i), 1e-3f);
    }
    // Nine cars have eight gaps of 7 units each.
    EXPECT_FLOAT_EQ(ruller->totalLength, 56.f);
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(once, 1);
    EXPECT_TRUE(ShopCanvas::callbackOnLoadShopGUI().empty());
    // A new player at track 1 has only the first car in reach: opening the shop marks it seen.
    EXPECT_EQ(progress()->lastAvailableCarsCountShowed, 1);
    EXPECT_EQ(shop->currentCarIndex, 0);
    EXPECT_EQ(shop->carNameText->text(), "Rookie");
    EXPECT_EQ(shop->carMultiplierText->text(), "1.00");
    EXPECT_EQ(Controls(), "play ");

    // The row slides with the bar: car 3 of 9 stands at the centre marker.
    shop->scrollToFollow->SetValue(3.f / 8.f);
    Frames(1);
    // The row has moved by 3/8 of 56 = 21 units, which cancels the car's own offset of -21.
    EXPECT_NEAR(ruller->carInstances[3]->transform()->position().x, 0.f, 1e-3f);
}

TEST_F(ShopTest, ControlsFollowTheShownCarsState) {
    progress()->setCurrentTrack(6);
    progress()->setWatchedAdForCars(2);
    // Takes a car id, while ShowCar takes a display index: id 2 stands at index 1.
    progress()->UnlockCar(2);
    OpenShop();
    struct Case {
        int index;
        const char* controls;
        const char* minLevel;
    } cases[] = {
        {0, "play ", "0"},                   // unlocked
        {1, "play ", "2"},                   // unlocked later
        {2, "gems:600 ads:2/6 ", "5"},       // locked, in reach
        {3, "unavailable ", "10"},           // locked above the player's track
    };
    for (auto& c : cases) {
        ShowCar(c.index);
        EXPECT_EQ(Controls(), c.controls) << c.index;
        EXPECT_EQ(shop->minLevelValueText->text(), c.minLevel) << c.index;
    }
}

TEST_F(ShopTest, GemsUnlockOnlyWithEnoughGems) {
    progress()->setCurrentTrack(6);
    // One gem short of the price: the press must neither spend, unlock nor save.
    progress()->setHardMoney(599);
    OpenShop();
    ShowCar(2);
    shop->OnBuyForGemsButtonClick();
    EXPECT_FALSE(progress()->IsCarUnlocked(3));
    EXPECT_EQ(progress()->hardMoney(), 599);
    EXPECT_EQ(saves->saves, 0);
    EXPECT_EQ(Controls(), "gems:600 ads:0/6 ");

    // Exactly the price is enough and leaves 0. The purchase acts within the call and refreshes
    // the controls itself, so no time has to pass and the car need not be shown again.
    progress()->setHardMoney(600);
    shop->OnBuyForGemsButtonClick();
    EXPECT_TRUE(progress()->IsCarUnlocked(3));
    EXPECT_EQ(progress()->hardMoney(), 0);
    EXPECT_EQ(saves->saves, 1);
    EXPECT_EQ(Controls(), "play ");
}

TEST_F(ShopTest, AWatchedVideoCountsTowardEveryCar) {
    progress()->setCurrentTrack(6);
    // The counter belongs to the player, not to a car, so one video can unlock a car other than
    // the one on screen.
    progress()->setWatchedAdForCars(2);
    OpenShop();
    // Shown: Kestrel (6 videos). The third video reaches Sparrow's 3 first.
    ShowCar(2);
    shop->OnBuyForAdsButtonClick();
    Frames(3);
    EXPECT_EQ(ads->showCalls, 0) << "the video is asked for 0.1 s after the press";
    RunSeconds(0.15);
    ASSERT_EQ(ads->showCalls, 1);
    // The manual service pays out only when told to. The count goes from 2 to 3, which is enough
    // for id 2 but only half of the 6 that the shown id 3 asks for.
    ads->Reward();
    EXPECT_EQ(progress()->watchedAdForCars(), 3);
    EXPECT_TRUE(progress()->IsCarUnlocked(2));
    EXPECT_FALSE(progress()->IsCarUnlocked(3));
    EXPECT_EQ(Controls(), "gems:600 ads:3/6 ");

    // On Sparrow itself with 2 of 3 watched, the video unlocks it.
    progress()->setWatchedAdForCars(5);
    ShowCar(1);
    EXPECT_EQ(Controls(), "play ");
    // Set back to 5 so that the next video is the sixth, the one that unlocks the shown car.
    progress()->setWatchedAdForCars(5);
    ShowCar(2);
    shop->OnBuyForAdsButtonClick();
    RunSeconds(0.15);
    ads->Reward();
    EXPECT_EQ(Controls(), "play ");

    // No video ready: nothing changes.
    ads->available = false;
    ShowCar(3);
    int before = progress()->watchedAdForCars();
    shop->OnBuyForAdsButtonClick();
    RunSeconds(0.15);
    // Still the two videos from above; the press without a video asked for none.
    EXPECT_EQ(ads->showCalls, 2);
    EXPECT_EQ(progress()->watchedAdForCars(), before);
}

// A double press asks for one video; the second press, made while the video plays (when no other video
// is available), neither counts nor tells the player there is no video.
TEST_F(ShopTest, APressWhileTheVideoPlaysIsIgnored) {
    progress()->setCurrentTrack(6);
    OpenShop();
    // At track 6 this car shows no buy button, but the test calls the handler directly, so the
    // press still goes through.
    ShowCar(3);
    shop->OnBuyForAdsButtonClick();
    RunSeconds(0.15);
    ASSERT_EQ(ads->showCalls, 1);
    ads->available = false; // as while a video plays
    shop->OnBuyForAdsButtonClick();
    RunSeconds(0.15);
    EXPECT_EQ(ads->showCalls, 1);
    auto* popup = engine::World::Get().FindObjectOfType<drift::BasePopupPanel>();
    // No popup at all and a hidden popup are both fine; only a visible one fails.
    EXPECT_TRUE(!popup || !popup->gameObject()->activeInHierarchy()) << "no false \"no video\" dialog";
    // The first video is still pending and pays out once, so the ignored press neither cancelled
    // nor doubled it.
    ads->Reward();
    EXPECT_EQ(progress()->watchedAdForCars(), 1);
}

TEST_F(ShopTest, PlaySelectsOnlyAnUnlockedCarAndBothWaysOutLeave) {
    progress()->setCurrentTrack(6);
    OpenShop();
    ShowCar(2); // locked
    shop->OnPlayButtonClick();
    Frames(2);
    EXPECT_EQ(leaves, 0) << "play acts 0.1 s after the press";
    RunSeconds(0.15);
    // Play on a locked car does leave the shop, but the remembered car stays id 1.
    EXPECT_EQ(leaves, 1);
    EXPECT_EQ(progress()->LastSelectedCarId, 1);

    progress()->UnlockCar(3);
    // The unlock above went straight into the progress, so the panel is told to refresh.
    shop->UpdateCarControls();
    shop->OnPlayButtonClick();
    RunSeconds(0.15);
    EXPECT_EQ(leaves, 2);
    EXPECT_EQ(progress()->LastSelectedCarId, 3);

    shop->OnBackButtonClick();
    // The back button and the back key leave at once, without the 0.1 s that play takes, and
    // neither alters the chosen car. Leaving is only an event here, so the same open shop can be
    // left again.
    EXPECT_EQ(leaves, 3);
    Back();
    EXPECT_EQ(leaves, 4);
    EXPECT_EQ(progress()->LastSelectedCarId, 3);
}

TEST_F(ShopTest, AnOwnedSwatchPaintsTheCarALockedOneChangesNothing) {
    progress()->AddUnlockedCarColor(1, 5);
    OpenShop();
    // Finds a swatch by colour id, not by position, and gives null when no swatch has that id.
    auto swatch = [&](int colorId) -> CarColorGUIItem* {
        for (auto& r : shop->carColorsItems)
            if (r && r->dataItem().id == colorId) return r.get();
        return nullptr;
    };
    ASSERT_EQ(shop->carColorsItems.size(), 12u);
    ASSERT_TRUE(swatch(5) && swatch(6));
    EXPECT_FALSE(swatch(1)->isLocked()); // Rookie's default
    EXPECT_FALSE(swatch(5)->isLocked());
    EXPECT_TRUE(swatch(6)->isLocked());
    EXPECT_TRUE(swatch(1)->border->activeSelf());

    swatch(6)->OnClick();
    EXPECT_EQ(progress()->GetLastSelectedCorColorForCar(1)->id, 1);
    Frames(1); // its lock shakes: the press was heard
    // One frame into the shake the icon is tilted; half a second later it must be back upright,
    // not stopped at a slant.
    EXPECT_NE(swatch(6)->lockedIcon->transform()->localRotation(), engine::Quaternion::identity());
    RunSeconds(0.5);
    EXPECT_EQ(swatch(6)->lockedIcon->transform()->localRotation(), engine::Quaternion::Euler(0, 0, 0));

    swatch(5)->OnClick();
    EXPECT_EQ(progress()->GetLastSelectedCorColorForCar(1)->id, 5);
    EXPECT_TRUE(swatch(5)->border->activeSelf());
    EXPECT_FALSE(swatch(1)->border->activeSelf());
    // The list holds the chosen colours over all cars. Choosing again for the same car has to
    // replace its entry, not add a second.
    ASSERT_EQ(progress()->lastSelectedCarColors.size(), 1u);
    swatch(1)->OnClick();
    EXPECT_EQ(progress()->lastSelectedCarColors.size(), 1u) << "one chosen colour per car";

    // The lock marks follow the shown car.
    ShowCar(1);
    // Colour 5 was unlocked for car 1 only, so the same swatch is locked as soon as another car is
    // shown.
    EXPECT_TRUE(swatch(5)->isLocked());
    EXPECT_FALSE(swatch(3)->isLocked()); // Sparrow's default
}

TEST_F(ShopTest, TheCarouselSnapsToTheNearestCarAfterRelease) {
    OpenShop();
    // Lets the opening glide end, so it cannot move the bar during the checks below.
    RunSeconds(1);
    engine::Scrollbar* bar = shop->scrollToFollow.get();
    EXPECT_NEAR(bar->value(), 0.f, 1e-3f) << "the row glides to the first car at start";

    auto* scroller = engine::World::Get().FindObjectOfType<CarScroller>();
    ASSERT_EQ(scroller->stepsCount, 9);
    engine::PointerEventData e;
    scroller->OnPointerDown(e);
    bar->SetValue(0.6f);
    RunSeconds(0.5);
    EXPECT_FLOAT_EQ(bar->value(), 0.6f) << "no snapping while the finger is down";
    scroller->OnPointerUp(e);
    RunSeconds(2);
    // 0.6 * 8 = 4.8 rounds to car 5, which stands at 5/8.
    EXPECT_NEAR(bar->value(), 5.f / 8.f, 1e-3f);
    EXPECT_EQ(shop->currentCarIndex, 5);

    // Coasting back toward the first car snaps at once, however fast (the speed is signed); coasting
    // on forward fast does not.
    for (float step : {-0.05f, 0.05f}) {
        scroller->OnPointerDown(e);
        bar->SetValue(0.5f);
        // This frame makes 0.5 the last seen position, so the speed after release comes from the
        // step alone and not from the jump to 0.5.
        Frames(1);
        scroller->OnPointerUp(e);
        bar->SetValue(0.5f + step); // 3 units a second
        Frames(1);
        // A target is present once the carousel has picked a car to snap to; without one it is
        // still coasting.
        EXPECT_EQ(scroller->targetPos.has_value(), step < 0) << "step " << step;
    }
    RunSeconds(2);

    // The arrows step to the neighbours and stop at the last car.
    for (int i = 0; i < 5; ++i) {
        // The row rests at car 4, since 0.55 * 8 = 4.4. Four presses reach car 8, the last, and
        // the fifth must change nothing. The second after each press lets the glide end before the
        // next one.
        shop->OnNextCarButtonClick();
        RunSeconds(1);
    }
    EXPECT_NEAR(bar->value(), 1.f, 1e-3f);
    shop->OnPreviousCarButtonClick();
    RunSeconds(1);
    EXPECT_EQ(shop->currentCarIndex, 7);
}

} // namespace
