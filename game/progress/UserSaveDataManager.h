#pragma once
#include <memory>

#include "game/progress/IUserSavedDataProvider.h"
#include "game/progress/PrefsSavedData.h"

namespace drift {

// Sets up the save provider once per run (called by the start-up state) and hands it out.
class UserSaveDataManager {
public:
    static constexpr const char* USER_CONFIRMED_CLOUD_SAVE_KEY = "userConfirmedCloudSave";
    static constexpr const char* USER_WAS_ASKED_ABOUT_CLOUD_SAVE_KEY = "userWasAskedAboutCloudSave";

    // Reads the two cloud-save preferences, creates the provider and starts its initialisation.
    static void Initialize();
    // Null before Initialize().
    static IUserSavedDataProvider* GetUserSaveDataProvider() { return userSaveDataProvider.get(); }

    static std::shared_ptr<IUserSavedDataProvider> userSaveDataProvider;
    static std::unique_ptr<PrefsSavedDataBool> userConfirmedCloudSave;
    static std::unique_ptr<PrefsSavedDataBool> userWasAskedAboutCloudSave;

    static void ResetForTests();

private:
    static std::shared_ptr<IUserSavedDataProvider> CreateUserSaveDataProvider();
};

} // namespace drift
