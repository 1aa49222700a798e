#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/GameServices.h"
#include "game/progress/UserDataSaveHolder.h"

namespace drift {

// Moves the save record between memory and the one cloud saved game, "UserSaveData". One instance for
// the run. A single flag tells whether the open in flight is for saving or loading, so loads and saves
// must not overlap; the start-up order guarantees that (the only load runs before any save).
class GPGSCloudSaver {
public:
    using LoadCallback = std::function<void(UserDataSaveHolderPtr)>;

    static constexpr const char* m_saveName = "UserSaveData";

    static GPGSCloudSaver& Instance();

    // The record last handed over for saving or last read from the cloud; null before either.
    UserDataSaveHolderPtr dataHolder() const { return m_dataHolder; }
    // The JSON text of the last record read from the cloud.
    const std::string& saveString() const { return m_saveString; }
    bool Authenticated() const;

    void SetUserSavedData(UserDataSaveHolderPtr savedData, bool autosave);
    UserDataSaveHolderPtr GetUserSavedData() const { return m_dataHolder; }
    // `callback` gets the cloud record, or null when there is none or it could not be read.
    void LoadUserSavedData(LoadCallback callback);

    void LoadFromCloud();
    void SaveToCloud();

    // The bytes of the cloud saved game as read: decoded, parsed and merged, then the load is finished.
    void ProcessCloudData(const std::vector<std::uint8_t>& data);

    size_t pendingLoadCallbacks() const { return loadFromCloudCallbacks.size(); }
    void ResetForTests();

private:
    void OnSavedGameOpened(engine::SavedGameRequestStatus status, const engine::SavedGameMetadata& metadata);
    void OnSavedGameDataRead(engine::SavedGameRequestStatus status, const std::vector<std::uint8_t>& data);
    void OnSavedGameWritten(engine::SavedGameRequestStatus status, const engine::SavedGameMetadata& metadata);
    void MergeWith(const std::string& text);
    void CallAndClearAllCallbacks();

    UserDataSaveHolderPtr m_dataHolder;
    std::vector<std::function<void()>> loadFromCloudCallbacks;
    bool m_saving = false;
    std::string m_saveString;
};

} // namespace drift
