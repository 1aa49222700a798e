/*
 * Keeps one record as JSON text in a single cloud saved game. Loading and saving both open the
 * game first and meet in OnSavedGameOpened, where m_saving decides between reading and committing;
 * let one open finish before starting the other kind. m_dataHolder is both the record to write and
 * the result of a load. A load runs the waiting callbacks on failure too, so callers are not left
 * waiting, while a save reports only to the log.
 */
#include "game/progress/GPGSCloudSaver.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "game/util/Format.h"
#include "game/util/UtilsCommon.h"

namespace drift {

using engine::Log;
using engine::SavedGameRequestStatus;

// The service callbacks capture a raw this, which relies on the instance living until the program
// ends.
GPGSCloudSaver& GPGSCloudSaver::Instance() {
    static GPGSCloudSaver instance;
    return instance;
}

bool GPGSCloudSaver::Authenticated() const { return engine::GameServices::Current().IsAuthenticated(); }

void GPGSCloudSaver::SetUserSavedData(UserDataSaveHolderPtr savedData, bool autosave) {
    m_dataHolder = std::move(savedData);
    if (autosave) SaveToCloud();
}

// The callback is queued before the load starts, so a load that completes at once still finds it.
// GetUserSavedData is called only when the callback runs, after the load has had its chance to
// replace m_dataHolder.
void GPGSCloudSaver::LoadUserSavedData(LoadCallback callback) {
    loadFromCloudCallbacks.push_back([this, callback = std::move(callback)] {
        UtilsCommon::SafeCall(callback, GetUserSavedData());
    });
    LoadFromCloud();
}

void GPGSCloudSaver::LoadFromCloud() {
    Log::Info("Loading game progress from the cloud.");
    m_saving = false;
    engine::GameServices::Current().OpenWithAutomaticConflictResolution(
        m_saveName, engine::SavedGameDataSource::ReadCacheOrNetwork,
        engine::ConflictResolutionStrategy::UseLastKnownGood,
        [this](SavedGameRequestStatus s, const engine::SavedGameMetadata& m) { OnSavedGameOpened(s, m); });
}

// Checks sign-in itself, while LoadFromCloud leaves that to its caller.
void GPGSCloudSaver::SaveToCloud() {
    if (!Authenticated()) {
        Log::Info("Not authenticated!");
        return;
    }
    Log::Info(std::string("Saving progress to the cloud... filename: ") + m_saveName);
    m_saving = true;
    engine::GameServices::Current().OpenWithAutomaticConflictResolution(
        m_saveName, engine::SavedGameDataSource::ReadCacheOrNetwork,
        engine::ConflictResolutionStrategy::UseMostRecentlySaved,
        [this](SavedGameRequestStatus s, const engine::SavedGameMetadata& m) { OnSavedGameOpened(s, m); });
}

void GPGSCloudSaver::OnSavedGameOpened(SavedGameRequestStatus status, const engine::SavedGameMetadata& metadata) {
    auto& services = engine::GameServices::Current();
    if (m_saving) {
        // A missing record ends the save here too, in which case the logged status can be Success.
        // Load callbacks are left alone.
        if (status != SavedGameRequestStatus::Success || !m_dataHolder) {
            Log::Warning(std::string("Error opening game: ") + engine::SavedGameRequestStatusName(status));
            return;
        }
        // Serialized only now, so the newest record is written: if B replaces A while the game is
        // opening, B goes to the cloud.
        std::string stringToSave = ToJsonText(*m_dataHolder);
        Log::Info("stringToSave = " + stringToSave);
        services.CommitUpdate(metadata, engine::SavedGameMetadataUpdate{},
                              std::vector<std::uint8_t>(stringToSave.begin(), stringToSave.end()),
                              [this](SavedGameRequestStatus s, const engine::SavedGameMetadata& m) {
                                  OnSavedGameWritten(s, m);
                              });
        return;
    }
    if (status != SavedGameRequestStatus::Success) {
        Log::Warning(std::string("Error opening game: ") + engine::SavedGameRequestStatusName(status));
        CallAndClearAllCallbacks();
        return;
    }
    services.ReadBinaryData(metadata, [this](SavedGameRequestStatus s, const std::vector<std::uint8_t>& data) {
        OnSavedGameDataRead(s, data);
    });
}

void GPGSCloudSaver::OnSavedGameDataRead(SavedGameRequestStatus status, const std::vector<std::uint8_t>& data) {
    if (status != SavedGameRequestStatus::Success) {
        Log::Warning(std::string("Error reading game: ") + engine::SavedGameRequestStatusName(status));
        CallAndClearAllCallbacks();
        return;
    }
    Log::Info(std::string("SaveGameLoaded, success=") + engine::SavedGameRequestStatusName(status));
    ProcessCloudData(data);
}

void GPGSCloudSaver::ProcessCloudData(const std::vector<std::uint8_t>& data) {
    // An empty game is a normal first use, not an error: m_dataHolder stays as it was and the
    // callbacks still run.
    if (data.empty()) {
        Log::Info("No data saved to the cloud yet...");
        CallAndClearAllCallbacks();
        return;
    }
    Log::Info("Decoding cloud data from bytes.");
    std::string text(data.begin(), data.end());
    Log::Info("Merging with existing game progress.");
    MergeWith(text);
}

// Replaces the held record as a whole; no fields are combined.
void GPGSCloudSaver::MergeWith(const std::string& text) {
    if (text.empty()) {
        Log::Info("Loaded save string doesn't have any content");
    } else {
        m_saveString = text;
        engine::GuardedCall([&] {
            // Parsing fills a new object that is assigned last, so a throw in FromJsonText leaves
            // the old record in place, and other owners of the old record see no change.
            auto record = std::make_shared<UserDataSaveHolder>();
            FromJsonText(text, *record);
            m_dataHolder = std::move(record);
        });
    }
    CallAndClearAllCallbacks();
}

void GPGSCloudSaver::CallAndClearAllCallbacks() {
    Log::Info("CallAndClearAllCallbacks");
    // The copy is needed because a callback may call LoadUserSavedData and grow the list. With two
    // waiting and the first adding a third, two are called and erased and the third stays. The min
    // below covers a callback that empties the list.
    auto cbToCall = loadFromCloudCallbacks;
    Log::Info(Format("CallAndClearAllCallbacks cbToCall.Count={0}", cbToCall.size()));
    for (auto& cb : cbToCall) UtilsCommon::SafeCall(cb);
    // Only the callbacks that were called go: one added by a callback waits for its own load.
    loadFromCloudCallbacks.erase(loadFromCloudCallbacks.begin(),
                                 loadFromCloudCallbacks.begin() +
                                     std::min(cbToCall.size(), loadFromCloudCallbacks.size()));
}

// Only logs the outcome; a failed write is not retried, and m_dataHolder is left unchanged.
void GPGSCloudSaver::OnSavedGameWritten(SavedGameRequestStatus status, const engine::SavedGameMetadata& metadata) {
    if (status == SavedGameRequestStatus::Success) Log::Info("Game " + metadata.description + " written");
    else Log::Warning(std::string("Error saving game: ") + engine::SavedGameRequestStatusName(status));
}

void GPGSCloudSaver::ResetForTests() {
    m_dataHolder.reset();
    loadFromCloudCallbacks.clear();
    m_saving = false;
    m_saveString.clear();
}

} // namespace drift
