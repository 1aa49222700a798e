/*
 * Creates the two cloud-save preferences and the Android save provider, and keeps them in statics
 * for the rest of the game to use.
 */
#include "game/progress/UserSaveDataManager.h"

#include "game/progress/AndroidCloudSaveProvider.h"

namespace drift {

std::shared_ptr<IUserSavedDataProvider> UserSaveDataManager::userSaveDataProvider;
std::unique_ptr<PrefsSavedDataBool> UserSaveDataManager::userConfirmedCloudSave;
std::unique_ptr<PrefsSavedDataBool> UserSaveDataManager::userWasAskedAboutCloudSave;

void UserSaveDataManager::Initialize() {
    userConfirmedCloudSave = std::make_unique<PrefsSavedDataBool>(USER_CONFIRMED_CLOUD_SAVE_KEY, true);
    userWasAskedAboutCloudSave = std::make_unique<PrefsSavedDataBool>(USER_WAS_ASKED_ABOUT_CLOUD_SAVE_KEY, false);
    // Stored before its own Initialize() runs, so GetUserSaveDataProvider() already returns it to
    // code reached from that call.
    userSaveDataProvider = CreateUserSaveDataProvider();
    userSaveDataProvider->Initialize();
}

std::shared_ptr<IUserSavedDataProvider> UserSaveDataManager::CreateUserSaveDataProvider() {
    return std::make_shared<AndroidCloudSaveProvider>();
}

// Afterwards GetUserSaveDataProvider() returns null until Initialize() is called again.
void UserSaveDataManager::ResetForTests() {
    userSaveDataProvider.reset();
    userConfirmedCloudSave.reset();
    userWasAskedAboutCloudSave.reset();
}

} // namespace drift
