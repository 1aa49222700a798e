/*
 * Decides once at start-up whether the player goes on from the local or the cloud save record, and
 * afterwards writes records to both places. Initialize() waits on a timer; then the player's
 * consent and the sign-in result choose the path. No consent or a failed sign-in leads to the
 * local record, while a successful sign-in leads to a cloud read that is answered in
 * OnCloudSavedData(). Both paths set userSavedData first and end in FinishInitialization(), which
 * tells the listeners. The delayed steps hold the provider weakly, so destroying it in between
 * ends the chain.
 */
#include "game/progress/AndroidCloudSaveProvider.h"

#include "engine/core/Log.h"
#include "engine/platform/GameServices.h"
#include "engine/platform/PreferenceStorage.h"
#include "game/framework/DependencyInjector.h"
#include "game/framework/TimeHelper.h"
#include "game/progress/GPGSCloudSaver.h"
#include "game/progress/GPGSManager.h"
#include "game/progress/TryCatchPrefs.h"
#include "game/progress/UserSaveDataManager.h"
#include "game/util/Format.h"
#include "game/util/PlayerNotices.h"
#include "game/util/UtilsCommon.h"

namespace drift {

using engine::Log;

namespace {
bool SignedIn() { return engine::GameServices::Current().IsAuthenticated(); }

// Asks whether the whole store was damaged, which a missing key alone cannot show. A storage that
// throws counts as "no", so the player gets no damage notice on that account.
bool StoreStartedFromDamagedFile() {
    try {
        return engine::PreferenceStorage::Current().StartedFromDamagedFile();
    } catch (...) {
        return false;
    }
}
} // namespace

std::function<void()> AndroidCloudSaveProvider::Weak(std::function<void(AndroidCloudSaveProvider&)> f) {
    // The lock keeps the provider alive while f runs; a pending timer on its own does not prolong
    // its life.
    return [self = weak_from_this(), f = std::move(f)] {
        if (auto p = self.lock()) f(*p);
    };
}

void AndroidCloudSaveProvider::Initialize() {
    Log::Info("AndroidCloudSaveProvider.Initialize");
    if (auto* gpgs = DI::DependencyInjector::Resolve<GPGSManager>()) gpgs->InitializaeIfNeed();
    else Log::Warning("AndroidCloudSaveProvider: no GPGSManager in the scene, the game services stay inactive");
    // The services are activated before this timer is set, because the delayed step may go
    // straight to Authenticate().
    TimeHelper::AddCallback(INITIALIZATION_DELAY,
                            engine::Action(Weak([](AndroidCloudSaveProvider& p) {
                                p.ProcessInitializationIfUserWasAskedAboutCloudSave();
                            })));
}

UserDataSaveHolderPtr AndroidCloudSaveProvider::GetLocalSavedData() const {
    auto result = TryCatchPrefs::LoadResult::Absent;
    auto stored = TryCatchPrefs::LoadObject<UserDataSaveHolder>(USER_SAVED_DATA_KEY, &result);
    // Only asked for when the local record is the one the game goes on with: the player must know why
    // the progress is gone (the unreadable text itself is kept aside).
    if (result == TryCatchPrefs::LoadResult::Unreadable || (!stored && StoreStartedFromDamagedFile()))
        PlayerNotices::Post(PlayerNotices::PROGRESS_DAMAGED);
    else if (result == TryCatchPrefs::LoadResult::PartlyRead)
        PlayerNotices::Post(PlayerNotices::PROGRESS_PARTLY_DAMAGED);
    // The result is never null: with nothing usable stored it is a default record, so callers can
    // save or publish it unchecked.
    return std::make_shared<const UserDataSaveHolder>(stored ? std::move(*stored) : UserDataSaveHolder{});
}

void AndroidCloudSaveProvider::SetLocalSavedData(UserDataSaveHolderPtr record) {
    userSavedData = record;
    // A null record clears the one in memory but leaves the stored text as it was.
    if (record) TryCatchPrefs::SaveObject(USER_SAVED_DATA_KEY, *record);
}

void AndroidCloudSaveProvider::SaveUserSavedDataOnCloud(UserDataSaveHolderPtr record) {
    userSavedData = record;
    // The local write comes first and does not depend on sign-in, so a signed-out player's
    // progress still reaches the preferences.
    SetLocalSavedData(record);
    if (SignedIn()) GPGSCloudSaver::Instance().SetUserSavedData(record, true);
    else Log::Error("AndroidCloudSaveProvider SaveUserSavedDataOnCloud: is not authenticated in GPGS!");
}

void AndroidCloudSaveProvider::GetUserSavedDataFromCloud(std::function<void(UserDataSaveHolderPtr)> callback) {
    if (SignedIn()) {
        Log::Info("GetUserSavedDataFromCloud #1");
        GPGSCloudSaver::Instance().LoadUserSavedData(std::move(callback));
        return;
    }
    Log::Error("AndroidCloudSaveProvider GetUserSavedDataFromCloud: is not authenticated in GPGS!");
    m_initialized = true;
    // Without a sign-in the callback gets a null record, which OnCloudSavedData() handles like an
    // empty cloud, so start-up still finishes.
    UtilsCommon::SafeCall(callback, UserDataSaveHolderPtr{});
}

void AndroidCloudSaveProvider::ProcessInitializationIfUserWasAskedAboutCloudSave() {
    Log::Info("ProcessInitializationIfUserWasAskedAboutCloudSave");
    auto& confirmed = UserSaveDataManager::userConfirmedCloudSave;
    // When the preference object does not exist, consent counts as given and sign-in is tried.
    bool userConfirmedCloudSave = confirmed ? confirmed->GetValue() : true;
    Log::Info(Format("userConfirmedCloudSave = {0}", userConfirmedCloudSave));
    if (!userConfirmedCloudSave) {
        ProcessLocalSavedDataInitialization();
        return;
    }
    engine::GameServices::Current().Authenticate([self = weak_from_this()](bool success) {
        if (auto p = self.lock()) p->OnGPGSAuthenticate(success);
    });
}

void AndroidCloudSaveProvider::OnGPGSAuthenticate(bool success) {
    Log::Info(Format("UserIDAndroidProvider OnGPGSAuthenticate success={0}", success));
    isCloudAvailable = success;
    Log::Info(std::string("isCloudAvailable =") + (isCloudAvailable ? "True" : "False"));
    if (!success) {
        ProcessLocalSavedDataInitialization();
        return;
    }
    GetUserSavedDataFromCloud([self = weak_from_this()](UserDataSaveHolderPtr cloud) {
        if (auto p = self.lock()) p->OnCloudSavedData(std::move(cloud));
    });
}

void AndroidCloudSaveProvider::OnCloudSavedData(UserDataSaveHolderPtr cloudUserSavedData) {
    if (cloudUserSavedData) {
        Log::Info("cloudUserId is NOT null!");
        Log::Info("cloudUserSavedData is NOT null using cloudUserSavedData!");
        userSavedData = cloudUserSavedData;
        // The cloud wins, but the local progress it replaces may be the further one: it is kept aside.
        TryCatchPrefs::Transaction commit;
        // Must come before SetLocalSavedData(), since it reads the old text still stored under the
        // same key.
        TryCatchPrefs::KeepReplacedRecord(USER_SAVED_DATA_KEY, ToJsonText(*cloudUserSavedData));
        SetLocalSavedData(cloudUserSavedData);
    } else {
        Log::Info("cloudUserSavedData is null!");
        UserDataSaveHolderPtr local = GetLocalSavedData();
        Log::Info("cloudUserId is null and localUserId is NOT null use localUserId!");
        // The local record, or a default one for a new player, becomes the current record and is
        // also sent to the cloud.
        SaveUserSavedDataOnCloud(local);
    }
    FinishInitialization();
}

void AndroidCloudSaveProvider::ProcessLocalSavedDataInitialization() {
    Log::Info("ProcessLocalSavedDataInitialization");
    UserDataSaveHolderPtr local = GetLocalSavedData();
    Log::Info("localUserId is NOT null use localUserId!");
    userSavedData = local;
    FinishInitialization();
}

void AndroidCloudSaveProvider::FinishInitialization() {
    // Set before the event is raised, so a listener that asks initialized() gets true.
    // m_finishRaised is also set before the raise, so a listener that leads back here does not
    // raise it a second time.
    m_initialized = true;
    if (m_finishRaised) return; // once per run, whatever path got here
    m_finishRaised = true;
    m_onInitializationFinished.Raise(true);
}

} // namespace drift
