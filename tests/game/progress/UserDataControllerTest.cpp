/*
 * Drives a player-progress model against a small design-data text and checks what it restores,
 * clamps, unlocks, saves and reports. The fixture loads that text before it builds the controller,
 * and the tests then feed a record or null through LoadSavedUserData, call setters and compare
 * public state, raised events, log text or the stored key. Expected numbers follow from kDesign,
 * so changing a cost, level or colour there can break several tests at once.
 */
#include <gtest/gtest.h>

#include "engine/platform/GameServicesDesktop.h"
#include "engine/platform/PreferenceStorage.h"
#include "game/design_data/DB.h"
#include "game/framework/DependencyInjector.h"
#include "game/progress/AndroidCloudSaveProvider.h"
#include "game/progress/TryCatchPrefs.h"
#include "game/progress/UserDataController.h"
#include "game/progress/UserSaveDataManager.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

using drift::UpgradeType;
using drift::UserDataController;
using drift::UserDataSaveHolder;

namespace {

// Car 3 sits far above the player's level; car 5 names a colour that does not exist.
constexpr const char* kDesign = R"({
  "commonSettings": {"unlockedByDefaultCarId": 1},
  "bonusSettings": {"zombiesCountToBonusLevel": 10},
  "cars": [
    {"id": 1, "gemsCost": 0, "adCost": 0, "minLvl": 0, "baseScoresMult": 1.0, "defaultColorId": 1},
    {"id": 2, "gemsCost": 100, "adCost": 3, "minLvl": 5, "baseScoresMult": 1.0, "defaultColorId": 2},
    {"id": 3, "gemsCost": 500, "adCost": 3, "minLvl": 50, "baseScoresMult": 1.2, "defaultColorId": 3},
    {"id": 4, "gemsCost": 900, "adCost": 7, "minLvl": 8, "baseScoresMult": 1.5, "defaultColorId": 1},
    {"id": 5, "gemsCost": 0, "adCost": 0, "minLvl": 0, "baseScoresMult": 1.0, "defaultColorId": 99}
  ],
  "carUpgrades": [
    {"type": 0, "maxLvl": 5, "carMultiplierPerLvlIncrement": 0.1},
    {"type": 2, "maxLvl": 5, "carMultiplierPerLvlIncrement": 0.25}
  ],
  "carColors": [{"id": 1, "color": {"r": 1}}, {"id": 2, "color": {"g": 1}}, {"id": 3, "color": {"b": 1}}]
})";

class UserDataControllerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Services, save provider and design data are in place before the controller is
        // constructed, so nothing it looks up is absent or left from elsewhere.
        engine::GameServices::SetCurrent(std::make_unique<engine::GameServicesDesktop>());
        drift::UserSaveDataManager::userSaveDataProvider = std::make_shared<drift::AndroidCloudSaveProvider>();
        drift::DI::DependencyInjector::Resolve<drift::DB>()->FinishLoadDictionaries(kDesign);
        user = std::make_unique<UserDataController>();
    }
    void TearDown() override {
        // The controller is destroyed first, so it does not outlive what the base fixture tears
        // down.
        user.reset();
        GameFixture::TearDown();
    }

    // Wraps a copy of the record, so a test can apply the same one twice or edit it afterwards.
    void Apply(const UserDataSaveHolder& r) { user->LoadSavedUserData(std::make_shared<const UserDataSaveHolder>(r)); }
    bool Saved() const { return engine::PreferenceStorage::Current().HasKey("user_saved_data"); }

    std::unique_ptr<UserDataController> user;
};

TEST_F(UserDataControllerTest, ApplyingARecord) {
    std::vector<int> gems;
    // The listener refers to a local vector that is gone before TearDown runs, so no event may be
    // raised after the test body.
    user->onHardMoneyChanged.Add([&](int v) { gems.push_back(v); });
    UserDataSaveHolder r;
    r.hardMoney = 250;
    r.LastSelectedCarId = 4; // not unlocked
    r.watchedAdForCarColors = 5;
    r.scores = 77;
    r.userSettings.Sensetivity = 0.3f;
    r.userSettings.IsLowQuality = true;
    r.carsUnlockedColors = {{2, {3}}};
    Apply(r);
    // The record sets no unlocked cars, yet car 1 is owned: it is unlockedByDefaultCarId in the
    // design data.
    EXPECT_EQ(user->unlockedCars, std::vector<int>{1});
    EXPECT_EQ(user->LastSelectedCarId, 1);
    EXPECT_EQ(gems, std::vector<int>{250});
    EXPECT_EQ(user->Scores(), 77);
    EXPECT_EQ(user->watchedAdForCarColors(), 0) << "not restored";
    EXPECT_TRUE(user->userSettings.IsLowQuality);
    // The record's 0.3 is not taken over, although IsLowQuality from the same settings is.
    EXPECT_FLOAT_EQ(user->userSettings.Sensetivity, 1.0f);
    // Every car owns its default colour, after the colours it had.
    EXPECT_TRUE(user->IsCarColorUnlocked(2, 3));
    EXPECT_TRUE(user->IsCarColorUnlocked(2, 2));
    EXPECT_TRUE(user->IsCarColorUnlocked(4, 1));
    // Index 0 is car 2's entry, the one the record supplied: 3 from the record, then default
    // colour 2 appended.
    EXPECT_EQ(user->carsUnlockedColors[0].unlockedColors, (std::vector<int>{3, 2}));

    Apply(r); // the same values again: no events
    EXPECT_EQ(gems, std::vector<int>{250});

    LogCapture log;
    // Null resets the model instead of leaving it alone: money falls from 250 to 0.
    user->LoadSavedUserData(nullptr);
    EXPECT_TRUE(log.Contains("LoadSavedUserData userSavedData is null! Use defaults!"));
    EXPECT_EQ(user->currentTrack(), 1);
    EXPECT_EQ(user->hardMoney(), 0);
    user->ApplySavedUserData(nullptr);
    EXPECT_TRUE(log.Contains("ApplySavedUserData savedUserData is null!"));
}

TEST_F(UserDataControllerTest, CountersClampAndRaise) {
    std::vector<int> zombies, points;
    user->onZombiesCounterChanged.Add([&](int v) { zombies.push_back(v); });
    user->onFirstPlacePointsToUnlockCar.Add([&](int v) { points.push_back(v); });
    // The upper limit is zombiesCountToBonusLevel, 10 here, so 12 is stored and reported as 10.
    user->setZombiesCounter(12);
    user->setZombiesCounter(12); // compared before clamping: raised again
    // Equal to the stored 10, so no event; the -3 that follows is clamped and reported as 0.
    user->setZombiesCounter(10);
    user->setZombiesCounter(-3);
    EXPECT_EQ(zombies, (std::vector<int>{10, 10, 0}));
    EXPECT_EQ(user->zombiesCounter(), 0);
    user->setFirstPlacePointsToUnlockCar(-5); // differs from 0 before it becomes 0
    EXPECT_EQ(user->firstPlacePointsToUnlockCar(), 0);
    user->setFirstPlacePointsToUnlockCar(4);
    // The stored value is already 4, so the list ends with a single 4.
    user->setFirstPlacePointsToUnlockCar(4);
    EXPECT_EQ(points, (std::vector<int>{0, 4}));
}

TEST_F(UserDataControllerTest, UnlockingCars) {
    user->LoadSavedUserData(nullptr);
    user->setHardMoney(100);
    EXPECT_FALSE(user->TryUnlockCarForHardMoney(1)) << "already unlocked";
    EXPECT_FALSE(user->TryUnlockCarForHardMoney(4)) << "too expensive";
    EXPECT_EQ(user->hardMoney(), 100);
    // Refused purchases leave both the money and the storage untouched.
    EXPECT_FALSE(Saved());
    EXPECT_TRUE(user->TryUnlockCarForHardMoney(2)); // exactly enough, level not checked
    EXPECT_EQ(user->hardMoney(), 0);
    // The purchase saves by itself; the test makes no separate save call.
    EXPECT_TRUE(Saved());
    EXPECT_FALSE(user->TryUnlockCarForHardMoney(99)) << "no such car";

    EXPECT_TRUE(user->TryUnlockCarsForAd()) << "car 5 costs no video";
    user->setWatchedAdForCars(2);
    // The count goes from 2 to 3, which meets car 3's adCost of 3; car 4 needs 7 and stays locked.
    user->AddWatchedAdForCars();
    EXPECT_TRUE(user->TryUnlockCarsForAd()); // car 3 too, far above the level
    // The list keeps the order of unlocking, not of ids: default car, bought car, then the two ad
    // unlocks.
    EXPECT_EQ(user->unlockedCars, (std::vector<int>{1, 2, 5, 3}));
    // Three videos are still counted, but no further car is within reach, so the result is false.
    EXPECT_FALSE(user->TryUnlockCarsForAd());

    user->UnlockCar(4);
    // A repeated unlock adds no second entry.
    user->UnlockCar(4);
    EXPECT_EQ(user->unlockedCars, (std::vector<int>{1, 2, 5, 3, 4}));
    auto stored = drift::TryCatchPrefs::LoadObject<UserDataSaveHolder>("user_saved_data");
    ASSERT_TRUE(stored.has_value());
    // Car 4 is in storage too, so UnlockCar also saves.
    EXPECT_EQ(stored->unlockedCars, user->unlockedCars);
}

TEST_F(UserDataControllerTest, AvailabilityByLevel) {
    user->LoadSavedUserData(nullptr);
    user->setCurrentTrack(5);
    // The current track serves as the level, and the bound is inclusive: track 5 meets minLvl 5.
    EXPECT_TRUE(user->IsCarAvailableByLvl(2));
    EXPECT_FALSE(user->IsCarAvailableByLvl(4));
    EXPECT_FALSE(user->IsCarAvailableByLvl(99));
    // Cars 1, 2 and 5 have minLvl 0, 5 and 0; cars 3 and 4 need 50 and 8.
    EXPECT_EQ(user->GetAvailableCarsCount(), 3);
    user->setCurrentTrack(50);
    EXPECT_EQ(user->GetAvailableCarsCount(), 5);
}

TEST_F(UserDataControllerTest, UpgradeLevelsAndTheScoreMultiplier) {
    UserDataSaveHolder r;
    r.unlockedCars = {1, 4};
    Apply(r);
    EXPECT_EQ(user->GetCurrentUpgradeLvl(1, UpgradeType::Engine), 0);
    user->SetCurrentUpgradeLvl(1, UpgradeType::Engine, 1);
    user->SetCurrentUpgradeLvl(1, UpgradeType::Engine, 2); // the same holder
    user->SetCurrentUpgradeLvl(1, UpgradeType::Turbo, 1);
    user->SetCurrentUpgradeLvl(1, UpgradeType::Wheels, 3); // no such upgrade in the design data
    user->SetCurrentUpgradeLvl(2, UpgradeType::Engine, 4); // car 2 is locked
    // Three upgrade types for car 1 and one for car 2; the second Engine call overwrote the first.
    EXPECT_EQ(user->carUpgardeLvls.size(), 4u);
    EXPECT_EQ(user->GetCurrentUpgradeLvl(1, UpgradeType::Engine), 2);
    // Base 1.0 plus 2 Engine levels at 0.1 and 1 Turbo level at 0.25 gives 1.45; Wheels has no
    // design entry and adds nothing.
    EXPECT_FLOAT_EQ(user->GetScoresMultiplierForCar(1), 1.45f);
    EXPECT_FLOAT_EQ(user->GetScoresMultiplierForCar(2), 1.0f) << "a locked car ignores its levels";
    EXPECT_FLOAT_EQ(user->GetScoresMultiplierForCar(4), 1.5f);
    EXPECT_FALSE(Saved()) << "setting a level does not save";
}

TEST_F(UserDataControllerTest, PaintColourFallsBackToTheDefault) {
    UserDataSaveHolder r;
    r.lastSelectedCarColors = {{1, 3}, {2, 42}};
    Apply(r);
    // The record does not list colour 3 as unlocked for car 1, and the choice is returned all the
    // same.
    EXPECT_EQ(user->GetLastSelectedCorColorForCar(1)->id, 3);
    EXPECT_EQ(user->GetLastSelectedCorColorForCar(2)->id, 2) << "an unknown colour id";
    EXPECT_EQ(user->GetLastSelectedCorColorForCar(4)->id, 1) << "nothing chosen";
    LogCapture log;
    // Car 5's default colour 99 does not exist either, so the last resort is colour 1, with a log
    // line.
    EXPECT_EQ(user->GetLastSelectedCorColorForCar(5)->id, 1);
    EXPECT_TRUE(log.Contains("Cant find any color for carId=5"));
    // Car 9 is not in the design data; an entry is still created, and the repeat does not double
    // the colour.
    user->AddUnlockedCarColor(9, 2);
    user->AddUnlockedCarColor(9, 2);
    EXPECT_TRUE(user->IsCarColorUnlocked(9, 2));
    EXPECT_FALSE(user->IsCarColorUnlocked(10, 2));
    EXPECT_EQ(user->carsUnlockedColors.back().unlockedColors, std::vector<int>{2});
}

TEST_F(UserDataControllerTest, SaveRecordCopiesTheModel) {
    UserDataSaveHolder r;
    r.currentTrack = 6;
    r.totalBallsCounter = 3;
    Apply(r);
    user->userSettings.Sensetivity = 0.2f;
    user->policyAccepted = true;
    auto record = user->MakeSaveRecord();
    // Changing the model after the record was made must not reach the record, which holds its own
    // list.
    user->unlockedCars.push_back(2);
    EXPECT_EQ(record->unlockedCars, std::vector<int>{1});
    EXPECT_EQ(record->currentTrack, 6);
    EXPECT_EQ(record->totalBallsCounter, 3);
    EXPECT_TRUE(record->policyAccepted);
    // The model holds 0.2 by now, but the record carries 1.0: sensitivity is not copied on saving
    // either.
    EXPECT_FLOAT_EQ(record->userSettings.Sensetivity, 1.0f);
}

} // namespace
