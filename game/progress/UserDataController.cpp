/*
 * Holds the player's progress while the game runs and applies the rules for changing it. A loaded
 * record enters through LoadSavedUserData and ApplySavedUserData, play then changes the state
 * through the setters and unlock operations, and MakeSaveRecord turns the result back into a
 * record for the save provider. Prices, required track numbers and default colours come from the
 * design data through Data(), with fallbacks for when there is none. Saving is blocked until a
 * record has been applied, so loading has to come first.
 */
#include "game/progress/UserDataController.h"

#include <algorithm>

#include "engine/core/DataLimits.h"
#include "engine/core/Log.h"
#include "game/design_data/DB.h"
#include "game/progress/TryCatchPrefs.h"
#include "game/progress/UserSaveDataManager.h"
#include "game/util/Format.h"

namespace drift {

using engine::Log;

DI_DEFINE_DEPENDENCIES(UserDataController, DI::Injectable, dbManager)

UserDataController::UserDataController() { DI::DependencyInjector::InjectObjectsInto(this); }

// Can be null, so the callers here test the result and fall back to struct defaults, an empty
// result or false.
const JSONDataHolder* UserDataController::Data() const { return dbManager ? dbManager->dataHolder() : nullptr; }

// The pointer leads into the design data, so it must not be kept beyond the life of that data. The
// first entry with the id wins; an unknown id gives null.
const CarMeta* UserDataController::FindCar(int carId) const {
    if (const auto* data = Data())
        for (const auto& car : data->cars)
            if (car.id == carId) return &car;
    return nullptr;
}

const CarColor* UserDataController::FindColor(int colorId) const {
    if (const auto* data = Data())
        for (const auto& c : data->carColors)
            if (c.id == colorId) return &c;
    return nullptr;
}

namespace {
int ClampCount(int value, int maxValue) { return std::clamp(value, 0, maxValue); }
} // namespace

void UserDataController::setCurrentTrack(int value) {
    // A stored or advanced number outside 1 ... the maximum would overflow or name no track.
    m_currentTrack = std::clamp(value, 1, engine::limits::MAX_TRACK_NUMBER);
}

// Clamping comes before the comparison, so adding money at the limit raises no event. With 50
// held, a value of -10 stores 0 and raises 0, and repeating the call does nothing.
void UserDataController::setHardMoney(int value) {
    value = ClampCount(value, engine::limits::MAX_MONEY);
    if (value == m_hardMoney) return;
    m_hardMoney = value;
    onHardMoneyChanged.Raise(value);
}

void UserDataController::setSoftMoney(int value) {
    value = ClampCount(value, engine::limits::MAX_MONEY);
    if (value == m_softMoney) return;
    m_softMoney = value;
    onSoftMoneyChanged.Raise(value);
}

void UserDataController::setZombiesCounter(int value) {
    // Compared before clamping, so repeating an out-of-range value raises the event again.
    if (value == m_zombiesCounter) return;
    const auto* data = Data();
    int maxValue = data ? data->bonusSettings.zombiesCountToBonusLevel : BonusSettings{}.zombiesCountToBonusLevel;
    // std::clamp is undefined when its upper bound is below the lower one, which a negative limit
    // in the design data would cause. With a limit of -1 and a value of 5, min gives -1 and max
    // turns it into 0.
    m_zombiesCounter = std::max(0, std::min(value, maxValue));
    onZombiesCounterChanged.Raise(m_zombiesCounter);
}

void UserDataController::setFirstPlacePointsToUnlockCar(int value) {
    if (value == m_firstPlacePointsToUnlockCar) return;
    m_firstPlacePointsToUnlockCar = ClampCount(value, engine::limits::MAX_COUNTER);
    onFirstPlacePointsToUnlockCar.Raise(m_firstPlacePointsToUnlockCar);
}

void UserDataController::LoadSavedUserData(UserDataSaveHolderPtr userSavedData) {
    if (!userSavedData) {
        Log::Warning("LoadSavedUserData userSavedData is null! Use defaults!");
        userSavedData = std::make_shared<const UserDataSaveHolder>();
    }
    ApplySavedUserData(std::move(userSavedData));
}

// The setters raise their events while the fields further down still hold their earlier values, so
// a listener should rely on the number it receives and not read other progress at that moment.
void UserDataController::ApplySavedUserData(UserDataSaveHolderPtr savedUserData) {
    if (!savedUserData) {
        Log::Error("ApplySavedUserData savedUserData is null!");
        savedUserData = std::make_shared<const UserDataSaveHolder>();
    }
    const UserDataSaveHolder& r = *savedUserData;
    _scores = r.scores;
    setHardMoney(r.hardMoney);
    setSoftMoney(r.softMoney);
    setZombiesCounter(r.zombiesCounter);
    setFirstPlacePointsToUnlockCar(r.firstPlacePointsToUnlockCar);
    setCurrentTrack(r.currentTrack);
    userSettings = r.userSettings.Clone();

    unlockedCars = r.unlockedCars;
    // The list must not stay empty, because the choice of the selected car below falls back to its
    // front().
    if (unlockedCars.empty()) {
        const auto* data = Data();
        unlockedCars.push_back(data ? data->commonSettings.unlockedByDefaultCarId
                                    : CommonSettings{}.unlockedByDefaultCarId);
    }
    // Needs unlockedCars to be filled already. A stored selection of 7 with only cars 1 and 3
    // unlocked becomes 1.
    LastSelectedCarId = IsCarUnlocked(r.LastSelectedCarId) ? r.LastSelectedCarId : unlockedCars.front();
    m_watchedAdForCars = ClampCount(r.watchedAdForCars, engine::limits::MAX_COUNTER);

    firstPlaceMissedCarIds = r.firstPlaceMissedCarIds;
    carUpgardeLvls = r.carUpgardeLvls;
    // Levels are multiplied into the score bonus in GetScoresMultiplierForCar, so a stored level
    // out of range would distort every score of that car.
    for (auto& h : carUpgardeLvls) h.lvl = ClampCount(h.lvl, engine::limits::MAX_UPGRADE_LEVEL);
    carsUnlockedColors = r.carsUnlockedColors;
    // Runs after the stored colours are copied, since that copy would wipe the additions. Each car
    // in the design data gets its default colour, even one the record has never heard of.
    if (const auto* data = Data())
        for (const auto& car : data->cars) AddUnlockedCarColor(car.id, car.defaultColorId);

    lastSelectedCarColors = r.lastSelectedCarColors;
    lastTrackRateUsWasShowed = r.lastTrackRateUsWasShowed;
    rateUsWasRated = r.rateUsWasRated;
    policyAccepted = r.policyAccepted;
    totalZombiesCounter = ClampCount(r.totalZombiesCounter, engine::limits::MAX_COUNTER);
    lastAvailableCarsCountShowed = ClampCount(r.lastAvailableCarsCountShowed, engine::limits::MAX_COUNTER);
    totalGemsCounter = ClampCount(r.totalGemsCounter, engine::limits::MAX_COUNTER);
    totalBallsCounter = ClampCount(r.totalBallsCounter, engine::limits::MAX_COUNTER);
    pendingRaceReward = ClampCount(r.pendingRaceReward, engine::limits::MAX_MONEY);
    // Set last, so a save requested by an event listener during the first load is skipped and
    // cannot write a half-applied record.
    m_savedDataApplied = true;
}

// Copies the state into a new record, so later changes to the controller do not reach one already
// handed out. A field left out here would be saved with its default value.
UserDataSaveHolderPtr UserDataController::MakeSaveRecord() const {
    auto r = std::make_shared<UserDataSaveHolder>();
    r->scores = _scores;
    r->softMoney = m_softMoney;
    r->hardMoney = m_hardMoney;
    r->currentTrack = m_currentTrack;
    r->zombiesCounter = m_zombiesCounter;
    r->userSettings = userSettings.Clone();
    r->unlockedCars = unlockedCars;
    r->LastSelectedCarId = LastSelectedCarId;
    r->watchedAdForCars = m_watchedAdForCars;
    r->watchedAdForCarColors = m_watchedAdForCarColors;
    r->firstPlacePointsToUnlockCar = m_firstPlacePointsToUnlockCar;
    r->firstPlaceMissedCarIds = firstPlaceMissedCarIds;
    r->carUpgardeLvls = carUpgardeLvls;
    r->carsUnlockedColors = carsUnlockedColors;
    r->lastSelectedCarColors = lastSelectedCarColors;
    r->lastTrackRateUsWasShowed = lastTrackRateUsWasShowed;
    r->rateUsWasRated = rateUsWasRated;
    r->policyAccepted = policyAccepted;
    r->totalZombiesCounter = totalZombiesCounter;
    r->lastAvailableCarsCountShowed = lastAvailableCarsCountShowed;
    r->totalGemsCounter = totalGemsCounter;
    r->totalBallsCounter = totalBallsCounter;
    r->pendingRaceReward = pendingRaceReward;
    return r;
}

void UserDataController::SaveUserDataLocalAndOnCloud() {
    if (!m_savedDataApplied) {
        Log::Warning("SaveUserDataLocalAndOnCloud skipped: the saved progress has not been loaded yet");
        return;
    }
    auto* provider = UserSaveDataManager::GetUserSaveDataProvider();
    if (!provider) {
        Log::Error("SaveUserDataLocalAndOnCloud: the save provider is not initialised");
        return;
    }
    // Built once and passed to both calls, so the local and the cloud copy describe the same
    // moment.
    UserDataSaveHolderPtr record = MakeSaveRecord();
    TryCatchPrefs::Transaction commit; // the local record reaches the disk once, whole
    provider->SetLocalSavedData(record);
    provider->SaveUserSavedDataOnCloud(record);
}

// Returns 0 before the saved progress is applied, because the save would be skipped and the
// payment would go unrecorded.
int UserDataController::PayPendingRaceReward() {
    int gems = pendingRaceReward;
    if (gems <= 0 || !m_savedDataApplied) return 0;
    setHardMoney(m_hardMoney + gems);
    // Cleared before the save, so the record with the added gems also carries a zero reward.
    // Clearing it afterwards would let the next start pay the same reward again.
    pendingRaceReward = 0;
    Log::Info(Format("Unclaimed race reward paid: {0} gems", gems));
    SaveUserDataLocalAndOnCloud();
    return gems;
}

bool UserDataController::IsCarUnlocked(int carId) const {
    return std::find(unlockedCars.begin(), unlockedCars.end(), carId) != unlockedCars.end();
}

// The track number serves as the player's level: a car with minLvl 5 is available from track 5 on.
// This is separate from being unlocked, and an unknown id gives false.
bool UserDataController::IsCarAvailableByLvl(int carId) const {
    const auto* car = FindCar(carId);
    return car && m_currentTrack >= car->minLvl;
}

int UserDataController::GetAvailableCarsCount() const {
    int n = 0;
    if (const auto* data = Data())
        for (const auto& car : data->cars) n += IsCarAvailableByLvl(car.id) ? 1 : 0;
    return n;
}

// A balance equal to the price is enough: 80 gems buy a car that costs 80 and leave 0.
bool UserDataController::TryUnlockCarForHardMoney(int carId) {
    const auto* car = FindCar(carId);
    if (!car || IsCarUnlocked(carId) || m_hardMoney < car->gemsCost) return false;
    // Added before the payment, so listeners of onHardMoneyChanged already find the car unlocked.
    unlockedCars.push_back(carId);
    setHardMoney(m_hardMoney - car->gemsCost);
    SaveUserDataLocalAndOnCloud();
    return true;
}

// adCost is a threshold on the running count of watched ads, and nothing is deducted. With 5 ads
// watched, cars at 3 and 5 unlock in the same call while a car at 8 waits.
bool UserDataController::TryUnlockCarsForAd() {
    // Collected first and searched as it grows, so an id listed twice in the design data is added
    // once.
    std::vector<int> toUnlock;
    if (const auto* data = Data())
        for (const auto& car : data->cars)
            if (car.adCost <= m_watchedAdForCars && !IsCarUnlocked(car.id) &&
                std::find(toUnlock.begin(), toUnlock.end(), car.id) == toUnlock.end())
                toUnlock.push_back(car.id);
    if (toUnlock.empty()) return false;
    unlockedCars.insert(unlockedCars.end(), toUnlock.begin(), toUnlock.end());
    SaveUserDataLocalAndOnCloud();
    return true;
}

void UserDataController::UnlockCar(int carId) {
    if (IsCarUnlocked(carId)) return;
    unlockedCars.push_back(carId);
    SaveUserDataLocalAndOnCloud();
}

int UserDataController::GetCurrentUpgradeLvl(int carId, UpgradeType upgradeType) const {
    for (const auto& h : carUpgardeLvls)
        if (h.carId == carId && h.upgradeType == upgradeType) return h.lvl;
    return 0;
}

// Overwrites an existing entry, which keeps one per car and upgrade type; the lookup stops at the
// first match. Nothing is saved here, so the level reaches the disk with the next save.
void UserDataController::SetCurrentUpgradeLvl(int carId, UpgradeType upgradeType, int newLvl) {
    for (auto& h : carUpgardeLvls)
        if (h.carId == carId && h.upgradeType == upgradeType) {
            h.lvl = newLvl;
            return;
        }
    carUpgardeLvls.push_back({carId, upgradeType, newLvl});
}

// Adds increment times level for each upgrade to the car's base multiplier. With a base of 1.5,
// one upgrade of 0.25 at level 2 and another of 0.1 at level 3 give 1.5 + 0.5 + 0.3 = 2.3. A
// locked car gets the base alone.
float UserDataController::GetScoresMultiplierForCar(int carId) const {
    const auto* car = FindCar(carId);
    float m = car ? car->baseScoresMult : CarMeta{}.baseScoresMult;
    if (!IsCarUnlocked(carId)) return m;
    const auto* data = Data();
    if (!data) return m;
    for (const auto& h : carUpgardeLvls) {
        if (h.carId != carId || h.lvl < 1) continue;
        for (const auto& u : data->carUpgrades)
            if (u.type == h.upgradeType) {
                m += u.carMultiplierPerLvlIncrement * static_cast<float>(h.lvl);
                break;
            }
    }
    return m;
}

// Creates the car's entry with its first colour and extends it after that. A second entry for the
// same car would be ignored by IsCarColorUnlocked, which looks only at the first.
void UserDataController::AddUnlockedCarColor(int carId, int carColorId) {
    for (auto& entry : carsUnlockedColors)
        if (entry.carId == carId) {
            if (std::find(entry.unlockedColors.begin(), entry.unlockedColors.end(), carColorId) ==
                entry.unlockedColors.end())
                entry.unlockedColors.push_back(carColorId);
            return;
        }
    carsUnlockedColors.push_back({carId, {carColorId}});
}

bool UserDataController::IsCarColorUnlocked(int carId, int carColorId) const {
    for (const auto& entry : carsUnlockedColors)
        if (entry.carId == carId)
            return std::find(entry.unlockedColors.begin(), entry.unlockedColors.end(), carColorId) !=
                   entry.unlockedColors.end();
    return false;
}

// Tries the chosen colour, then the car's default, then the first colour in the design data. A
// stored id that the design data does not contain falls through to the next choice.
const CarColor* UserDataController::GetLastSelectedCorColorForCar(int carId) const {
    for (const auto& s : lastSelectedCarColors)
        if (s.carId == carId) {
            if (const auto* c = FindColor(s.colorId)) return c;
            break;
        }
    if (const auto* car = FindCar(carId))
        if (const auto* c = FindColor(car->defaultColorId)) return c;
    Log::Error(Format("Cant find any color for carId={0}", carId));
    const auto* data = Data();
    return data && !data->carColors.empty() ? &data->carColors.front() : nullptr;
}

bool UserDataController::SetLastSelectedCarColor(int carId, int carColorId) {
    if (!IsCarColorUnlocked(carId, carColorId)) return false;
    for (auto& s : lastSelectedCarColors)
        if (s.carId == carId) {
            s.colorId = carColorId;
            return true;
        }
    lastSelectedCarColors.push_back(SelectedCarColor{carId, carColorId});
    return true;
}

} // namespace drift
