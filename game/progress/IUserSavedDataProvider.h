#pragma once
#include "engine/core/Event.h"
#include "game/progress/UserDataSaveHolder.h"

namespace drift {

// Where the player's save record comes from and goes to. Initialize() decides once per run between
// the local and the cloud record and then raises onInitializationFinished (always with true).
class IUserSavedDataProvider {
public:
    virtual ~IUserSavedDataProvider() = default;

    virtual UserDataSaveHolderPtr GetUserSavedData() const = 0;
    virtual void Initialize() = 0;
    virtual engine::Event<bool>& onInitializationFinished() = 0;
    virtual bool initialized() const = 0;
    virtual void SaveUserSavedDataOnCloud(UserDataSaveHolderPtr record) = 0;
    virtual void SetLocalSavedData(UserDataSaveHolderPtr record) = 0;
};

} // namespace drift
