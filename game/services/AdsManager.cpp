/*
 * Connects the rewarded video service to the callbacks of whoever asked for a video. ShowAds
 * queues the callbacks and starts the video; the reward or failure event then takes the matching
 * list, empties the other, raises the general event and runs what it took. Requests and queues are
 * static, while the service's events reach an instance that subscribed in Start, so a manager must
 * have started before an outcome can be delivered. Only the current instance settles a reward or a
 * failure.
 */
#include "game/services/AdsManager.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/RewardedVideoService.h"
#include "game/util/Format.h"
#include "game/util/UtilsCommon.h"

namespace drift {

using engine::Log;
using engine::RewardedVideoService;

engine::Event<> AdsManager::onAdsShowed;
engine::Event<> AdsManager::onAdsShowFailed;
std::vector<engine::Action> AdsManager::onAdsShowedOnceCallback;
std::vector<engine::Action> AdsManager::onAdsShowFailedOnceCallback;
engine::Ref<AdsManager> AdsManager::s_instance;

namespace {

// Takes the pending video's callbacks out first, so a callback that asks for the next video keeps
// its own registration.
std::vector<engine::Action> TakeAll(std::vector<engine::Action>& list) {
    // The swap leaves the shared list empty before a callback runs. What a callback adds goes into
    // that list and not the one being walked, so it neither runs now nor invalidates the loop.
    std::vector<engine::Action> taken;
    taken.swap(list);
    return taken;
}

void CallAll(const std::vector<engine::Action>& callbacks) {
    for (const auto& callback : callbacks) UtilsCommon::SafeCall(callback);
}

} // namespace

AdsManager* AdsManager::Instance() { return s_instance.get(); }

void AdsManager::Awake() { s_instance = engine::Ref<AdsManager>(this); }

void AdsManager::Start() {
    // Claims the instance again, so with several managers the last one to start handles the
    // outcomes.
    s_instance = engine::Ref<AdsManager>(this);
    auto& sdk = RewardedVideoService::Current();
    sdk.Init(gameId, {engine::AdUnit::RewardedVideo});
    sdk.ValidateIntegration();
    sdk.ShouldTrackNetworkState(true);
    Subscribe(true);
}

void AdsManager::OnDestroy() {
    Subscribe(false);
    // Another manager may have claimed the instance since, and its claim must outlive this one.
    if (s_instance.get() == this) s_instance = {};
}

void AdsManager::Subscribe(bool subscribe) {
    auto& sdk = RewardedVideoService::Current();
    auto opened = engine::Delegate<void()>::Bind<&AdsManager::RewardedVideoAdOpenedEvent>(this);
    auto closed = engine::Delegate<void()>::Bind<&AdsManager::RewardedVideoAdClosedEvent>(this);
    auto availability = engine::Delegate<void(bool)>::Bind<&AdsManager::RewardedVideoAvailabilityChangedEvent>(this);
    auto rewarded =
        engine::Delegate<void(const engine::RewardedVideoPlacement&)>::Bind<&AdsManager::RewardedVideoAdRewardedEvent>(this);
    auto failed =
        engine::Delegate<void(const engine::RewardedVideoError&)>::Bind<&AdsManager::RewardedVideoAdShowFailedEvent>(this);
    // Removing first keeps a repeated Subscribe(true) from registering a handler twice. With
    // false, the removal is the whole job.
    sdk.onRewardedVideoAdOpened.Remove(opened);
    sdk.onRewardedVideoAdClosed.Remove(closed);
    sdk.onRewardedVideoAvailabilityChanged.Remove(availability);
    sdk.onRewardedVideoAdRewarded.Remove(rewarded);
    sdk.onRewardedVideoAdShowFailed.Remove(failed);
    if (!subscribe) return;
    sdk.onRewardedVideoAdOpened.Add(opened);
    sdk.onRewardedVideoAdClosed.Add(closed);
    sdk.onRewardedVideoAvailabilityChanged.Add(availability);
    sdk.onRewardedVideoAdRewarded.Add(rewarded);
    sdk.onRewardedVideoAdShowFailed.Add(failed);
}

bool AdsManager::IsAdvertismentReady() {
    bool ready = RewardedVideoService::Current().IsRewardedVideoAvailable();
    Log::Info(Format("IsAdvertismentReady={0}", ready));
    return ready;
}

void AdsManager::ShowAds(engine::Action successCallbackOnce, engine::Action failCallback) {
    if (!IsAdvertismentReady()) {
        Log::Warning("ShowAds Ads not ready!");
        return;
    }
    // The callbacks and the showing mark are in place before the show call, so an outcome reported
    // from inside that call still finds them and the mark is not set after the video has ended.
    if (successCallbackOnce) onAdsShowedOnceCallback.push_back(std::move(successCallbackOnce));
    if (failCallback) onAdsShowFailedOnceCallback.push_back(std::move(failCallback));
    // Only a live manager hears the video end; without one nothing would ever clear the mark.
    s_videoShowing = Instance() != nullptr;
    RewardedVideoService::Current().ShowRewardedVideo();
}

// Registers no callbacks of its own, so the requester learns the outcome from onAdsShowed or
// onAdsShowFailed.
void AdsManager::TryShowAds() {
    if (!IsAdvertismentReady()) return;
    s_videoShowing = Instance() != nullptr;
    RewardedVideoService::Current().ShowRewardedVideo();
}

void AdsManager::RewardedVideoAdOpenedEvent() {}

void AdsManager::RewardedVideoAdClosedEvent() {
    // Clears only the mark, so a reward reported after the close still finds its callbacks.
    s_videoShowing = false;
}

void AdsManager::RewardedVideoAvailabilityChangedEvent(bool available) {
    Log::Info(Format("RewardedVideoAvailabilityChangedEvent available={0}", available));
}

void AdsManager::RewardedVideoAdRewardedEvent(const engine::RewardedVideoPlacement&) {
    if (Instance() != this) return; // a second manager must not pay the same video twice
    // Cleared before the callbacks run, so one that starts another video does not have its new
    // mark wiped here.
    s_videoShowing = false;
    auto success = TakeAll(onAdsShowedOnceCallback);
    onAdsShowFailedOnceCallback.clear(); // the video is over either way
    engine::GuardedCall([&] {
        onAdsShowed.Raise(); // each listener guarded
        CallAll(success);
    });
}

void AdsManager::RewardedVideoAdShowFailedEvent(const engine::RewardedVideoError&) {
    if (Instance() != this) return;
    s_videoShowing = false;
    // With one callback in each list, the failure one runs and the success one is discarded, so a
    // later reward cannot pay out for this video.
    auto failure = TakeAll(onAdsShowFailedOnceCallback);
    onAdsShowedOnceCallback.clear();
    engine::GuardedCall([&] {
        onAdsShowFailed.Raise();
        CallAll(failure);
    });
}

void AdsManager::ResetForTests() {
    // Has to come before the instance is dropped, since the service's delegates are bound to that
    // object.
    if (auto* live = s_instance.get()) live->Subscribe(false);
    s_instance = {};
    s_videoShowing = false;
    onAdsShowed.Clear();
    onAdsShowFailed.Clear();
    onAdsShowedOnceCallback.clear();
    onAdsShowFailedOnceCallback.clear();
}

void AdsManager::Register() {
    // Lets a scene file set gameId by name; Start passes the value to Init.
    engine::ComponentRegistry::Get().Add<AdsManager>("AdsManager").Field("gameId", &AdsManager::gameId);
}

} // namespace drift
