#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace engine {

// The rewarded-video advertising SDK as the game sees it: initialise with an application key, ask
// whether a video is available, show one, and hear back through the notifications below. Every
// notification is raised on the main thread, in a later frame than the call that caused it.

enum class AdUnit { RewardedVideo };

struct RewardedVideoPlacement {
    std::string name;
    std::string rewardName;
    int rewardAmount = 0;
};

struct RewardedVideoError {
    int code = 0;
    std::string description;
};

class RewardedVideoService {
public:
    virtual ~RewardedVideoService() = default;

    virtual void Init(const std::string& appKey, const std::vector<AdUnit>& adUnits) = 0;
    virtual bool IsInitialized() const = 0;
    // Logs what the integration looks like (adapters, keys); nothing depends on it.
    virtual void ValidateIntegration() = 0;
    virtual void ShouldTrackNetworkState(bool track) = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    // Shows a video; the outcome comes as notifications. Showing while none is available fails.
    virtual void ShowRewardedVideo() = 0;

    Event<> onRewardedVideoAdOpened;
    Event<> onRewardedVideoAdClosed;
    Event<bool> onRewardedVideoAvailabilityChanged;
    Event<const RewardedVideoPlacement&> onRewardedVideoAdRewarded;
    Event<const RewardedVideoError&> onRewardedVideoAdShowFailed;

    // The process-wide one, set up at start-up (InstallDesktopServices); asking before that throws.
    static RewardedVideoService& Current();
    static void SetCurrent(std::unique_ptr<RewardedVideoService> service);
};

} // namespace engine
