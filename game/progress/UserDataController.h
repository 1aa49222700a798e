#pragma once
#include <vector>

#include "engine/core/Event.h"
#include "game/framework/DependencyInjector.h"
#include "game/progress/UserDataSaveHolder.h"

namespace drift {

class DB;

// The player's progress in memory: currencies, track number, cars, upgrades, colours, counters and
// the flags of one-time prompts. It enforces the unlock and upgrade rules and turns itself into a save
// record. One instance, owned by GDManager; main thread only.
class UserDataController : public DI::Injectable {
public:
    UserDataController();

    DI::Dependency<DB> dbManager;

    int Scores() const { return _scores; }
    int hardMoney() const { return m_hardMoney; }
    // Money and counters are clamped to 0 ... their limit (engine/core/DataLimits.h).
    void setHardMoney(int value);
    int softMoney() const { return m_softMoney; }
    void setSoftMoney(int value);
    int zombiesCounter() const { return m_zombiesCounter; }
    // Clamped to 0 ... zombiesCountToBonusLevel.
    void setZombiesCounter(int value);
    int firstPlacePointsToUnlockCar() const { return m_firstPlacePointsToUnlockCar; }
    void setFirstPlacePointsToUnlockCar(int value);
    int currentTrack() const { return m_currentTrack; }
    // Clamped to 1 ... limits::MAX_TRACK_NUMBER, so advancing past the last track stays on it.
    void setCurrentTrack(int value);
    int watchedAdForCars() const { return m_watchedAdForCars; }
    void setWatchedAdForCars(int value) { m_watchedAdForCars = value; }
    void AddWatchedAdForCars() { ++m_watchedAdForCars; }
    int watchedAdForCarColors() const { return m_watchedAdForCarColors; }

    engine::Event<int> onHardMoneyChanged;
    engine::Event<int> onSoftMoneyChanged;
    engine::Event<int> onZombiesCounterChanged;
    engine::Event<int> onFirstPlacePointsToUnlockCar;

    int totalZombiesCounter = 0;
    int totalGemsCounter = 0;
    int totalBallsCounter = 0;
    UserSettings userSettings;
    std::vector<int> unlockedCars;
    int LastSelectedCarId = 0;
    std::vector<int> firstPlaceMissedCarIds;
    std::vector<CarUpgradeLvlHolder> carUpgardeLvls;
    std::vector<CarColors> carsUnlockedColors;
    std::vector<SelectedCarColor> lastSelectedCarColors;
    int lastTrackRateUsWasShowed = 0;
    bool rateUsWasRated = false;
    bool policyAccepted = false;
    int lastAvailableCarsCountShowed = 0;
    // Set with the save made at a race's finish, cleared by the save that pays it (see the record).
    int pendingRaceReward = 0;

    // Start-up: applies the record the save provider chose (a default record when null).
    void LoadSavedUserData(UserDataSaveHolderPtr userSavedData);
    void ApplySavedUserData(UserDataSaveHolderPtr savedUserData);
    // The save point: writes the local record and, when signed in, the cloud record; locally one
    // transaction (with whatever else the caller's TryCatchPrefs::Transaction holds, e.g. the track
    // record). Called when a race finishes, when a reward is paid, on pause, focus loss and quit, and by
    // the unlock operations. Does nothing until the saved progress has been applied, so an early save
    // can never overwrite the player's progress with the start-up defaults.
    void SaveUserDataLocalAndOnCloud();
    // At start-up: a race reward the game closed on before it was claimed is paid now, without any
    // video multiplier, and saved at once; returns the gems paid.
    int PayPendingRaceReward();
    bool savedDataApplied() const { return m_savedDataApplied; }
    UserDataSaveHolderPtr MakeSaveRecord() const;

    bool IsCarUnlocked(int carId) const;
    bool IsCarAvailableByLvl(int carId) const;
    int GetAvailableCarsCount() const;
    bool TryUnlockCarForHardMoney(int carId);
    bool TryUnlockCarsForAd();
    void UnlockCar(int carId);

    int GetCurrentUpgradeLvl(int carId, UpgradeType upgradeType) const;
    void SetCurrentUpgradeLvl(int carId, UpgradeType upgradeType, int newLvl);
    float GetScoresMultiplierForCar(int carId) const;

    void AddUnlockedCarColor(int carId, int carColorId);
    bool IsCarColorUnlocked(int carId, int carColorId) const;
    // Null only when the design data has no colours at all.
    const CarColor* GetLastSelectedCorColorForCar(int carId) const;
    // The car's chosen paint (one entry per car); false, with nothing changed, for a colour the car
    // does not own. Saved with the next save.
    bool SetLastSelectedCarColor(int carId, int carColorId);

    DI_DECLARE_DEPENDENCIES();

private:
    const JSONDataHolder* Data() const;
    const CarMeta* FindCar(int carId) const;
    const CarColor* FindColor(int colorId) const;

    int _scores = 0;
    int m_hardMoney = 0;
    int m_softMoney = 0;
    int m_zombiesCounter = 0;
    int m_firstPlacePointsToUnlockCar = 0;
    int m_currentTrack = 0;
    int m_watchedAdForCars = 0;
    int m_watchedAdForCarColors = 0;
    bool m_savedDataApplied = false;
};

} // namespace drift
