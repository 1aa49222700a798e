#pragma once
// Small records of the player's progress, kept by UserDataController and written into the save record.
#include <vector>

#include "game/design_data/DesignRecords.h"

namespace drift {

struct UserSettings {
    float Sensetivity = 1.0f; // stored, never read
    bool IsLowQuality = false;
    bool VibrateOn = true;

    // The sensitivity is not carried over: it always restarts at 1.
    UserSettings Clone() const {
        UserSettings c;
        c.IsLowQuality = IsLowQuality;
        c.VibrateOn = VibrateOn;
        return c;
    }
};

// Levels bought of one upgrade for one car; at most one per (car, upgrade type).
struct CarUpgradeLvlHolder {
    int carId = 0;
    UpgradeType upgradeType = UpgradeType::Engine;
    int lvl = 0;
};

// Colour ids unlocked for one car, without duplicates; at most one per car.
struct CarColors {
    int carId = 0;
    std::vector<int> unlockedColors;
};

struct SelectedCarColor {
    int carId = 0;
    int colorId = 0;
};

} // namespace drift
