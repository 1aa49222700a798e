#pragma once
// The save record: the player's whole progress as one JSON object, kept in the preferences under
// "user_saved_data" and, when signed in, in the cloud saved game. The key order of the text is part of
// the format; member initialisers are the values of keys an older record lacks.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/progress/UserRecords.h"

namespace drift {

struct UserDataSaveHolder {
    int scores = 0;
    int softMoney = 0;
    int hardMoney = 0;
    int currentTrack = 1;
    int zombiesCounter = 0;
    UserSettings userSettings;
    std::vector<int> unlockedCars;
    int LastSelectedCarId = 0;
    int watchedAdForCars = 0;
    int watchedAdForCarColors = 0;
    int firstPlacePointsToUnlockCar = 0;
    std::vector<int> firstPlaceMissedCarIds;
    std::vector<CarUpgradeLvlHolder> carUpgardeLvls;
    std::vector<CarColors> carsUnlockedColors;
    std::vector<SelectedCarColor> lastSelectedCarColors;
    int lastTrackRateUsWasShowed = 0;
    bool rateUsWasRated = false;
    bool policyAccepted = false;
    int totalZombiesCounter = 0;
    int lastAvailableCarsCountShowed = 0;
    int totalGemsCounter = 0;
    int totalBallsCounter = 0;
    // The base reward of a finished race not claimed yet: saved at the finish, paid at the next start
    // if the game closed on the result screen, zeroed in the same save that pays it.
    int pendingRaceReward = 0;
};

// Records are handed around shared and never changed after they are built.
using UserDataSaveHolderPtr = std::shared_ptr<const UserDataSaveHolder>;

// The record text every preference or cloud writer uses: compact JSON, keys in field order, floats in
// their shortest form.
std::string ToJsonText(const UserDataSaveHolder& record);
// Reads a record: missing keys keep the defaults above, a key of the wrong type keeps its default and is
// logged. Throws engine::Error when the text is not a JSON object at all (cut off, empty, garbage).
// `fieldIssues`, when given, lists the fields that kept their defaults that way ("path: why; ..."),
// empty when every field was read.
void FromJsonText(std::string_view text, UserDataSaveHolder& out, std::string* fieldIssues = nullptr);

} // namespace drift
