#pragma once
#include "engine/platform/RewardedVideoService.h"

namespace engine {

// A rewarded-video service for tests: it answers availability as told, records what was asked of
// it, and raises a notification only when the test says so (on the test's thread, which is the
// main thread of a test).
class RewardedVideoServiceManual : public RewardedVideoService {
public:
    void Init(const std::string& appKey, const std::vector<AdUnit>& adUnits) override;
    bool IsInitialized() const override { return m_initialized; }
    void ValidateIntegration() override { ++validateCalls; }
    void ShouldTrackNetworkState(bool track) override { trackNetworkState = track; }
    bool IsRewardedVideoAvailable() const override { return available; }
    void ShowRewardedVideo() override { ++showCalls; }

    // The notifications, as the SDK would raise them.
    void Open() { onRewardedVideoAdOpened.Raise(); }
    void Close() { onRewardedVideoAdClosed.Raise(); }
    void Reward(const std::string& placement = "DefaultRewardedVideo");
    void FailShow(int code = 509, const std::string& description = "No ads to show");
    void ChangeAvailability(bool nowAvailable);

    bool available = true;
    bool trackNetworkState = false;
    int showCalls = 0;
    int validateCalls = 0;
    int initCalls = 0;
    std::string appKey;
    std::vector<AdUnit> adUnits;

private:
    bool m_initialized = false;
};

} // namespace engine
