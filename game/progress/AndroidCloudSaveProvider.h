#pragma once
#include <functional>
#include <memory>

#include "game/progress/IUserSavedDataProvider.h"

namespace drift {

// The save provider of every platform: the local record lives in the preferences under
// "user_saved_data"; when the player is signed in, the cloud saved game is read once at start-up
// (and wins when it holds a record) and written on every save.
class AndroidCloudSaveProvider : public IUserSavedDataProvider,
                                 public std::enable_shared_from_this<AndroidCloudSaveProvider> {
public:
    static constexpr const char* USER_SAVED_DATA_KEY = "user_saved_data";
    // Seconds between Initialize() and the local-or-cloud decision.
    static constexpr float INITIALIZATION_DELAY = 1.0f;

    UserDataSaveHolderPtr GetUserSavedData() const override { return userSavedData; }
    // Activates the game services and schedules the decision; the provider must be owned by a
    // shared_ptr, since its delayed steps hold it weakly.
    void Initialize() override;
    engine::Event<bool>& onInitializationFinished() override { return m_onInitializationFinished; }
    bool initialized() const override { return m_initialized; }
    void SaveUserSavedDataOnCloud(UserDataSaveHolderPtr record) override;
    void SetLocalSavedData(UserDataSaveHolderPtr record) override;

    // The stored record, or a new default one when none is stored or it cannot be read.
    UserDataSaveHolderPtr GetLocalSavedData() const;
    void GetUserSavedDataFromCloud(std::function<void(UserDataSaveHolderPtr)> callback);

    void ProcessInitializationIfUserWasAskedAboutCloudSave();
    void ProcessLocalSavedDataInitialization();

    bool isCloudAvailable = false;
    UserDataSaveHolderPtr userSavedData;

private:
    void OnGPGSAuthenticate(bool success);
    void OnCloudSavedData(UserDataSaveHolderPtr cloudUserSavedData);
    void FinishInitialization();
    // Runs f on this provider if it still exists.
    std::function<void()> Weak(std::function<void(AndroidCloudSaveProvider&)> f);

    bool m_initialized = false;
    bool m_finishRaised = false;
    engine::Event<bool> m_onInitializationFinished;
};

} // namespace drift
