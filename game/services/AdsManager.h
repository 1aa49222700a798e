#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
struct RewardedVideoPlacement;
struct RewardedVideoError;
} // namespace engine

namespace drift {

// The game's side of rewarded videos: starts the advertising SDK, says whether a video is ready and
// shows one, turning the SDK's reward and failure notifications into the callbacks the requesting
// screen registered for that video. One persistent scene object; the requests are static.
class AdsManager : public engine::Component {
public:
    static void Register();
    std::string gameId = "4fa1b07c";

    // The live manager, or null.
    static AdsManager* Instance();

    static bool IsAdvertismentReady();
    // From a show until its reward, close or failure. A screen ignores its video button meanwhile:
    // a second press would register a second reward for the one video.
    static bool IsVideoShowing() { return s_videoShowing; }
    // Without a ready video only logs; neither callback is registered or ever called.
    static void ShowAds(engine::Action successCallbackOnce, engine::Action failCallback = {});
    static void TryShowAds();

    // Every reward and every failed show, whoever asked for the video.
    static engine::Event<> onAdsShowed;
    static engine::Event<> onAdsShowFailed;
    // The pending video's callbacks. Both lists empty together on a reward or a failed show only: a
    // video closed without either leaves them for the next reward.
    static std::vector<engine::Action> onAdsShowedOnceCallback;
    static std::vector<engine::Action> onAdsShowFailedOnceCallback;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Test support: forgets the instance, the callbacks and the listeners.
    static void ResetForTests();

private:
    void Subscribe(bool subscribe);
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdRewardedEvent(const engine::RewardedVideoPlacement& placement);
    void RewardedVideoAdShowFailedEvent(const engine::RewardedVideoError& error);

    static engine::Ref<AdsManager> s_instance;
    static inline bool s_videoShowing = false;
};

} // namespace drift
