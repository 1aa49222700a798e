/*
 * Keeps the Init arguments for a test to read back and turns direct calls into the service's
 * notifications; showing a video raises none by itself.
 */
#include "engine/platform/RewardedVideoServiceManual.h"

namespace engine {

void RewardedVideoServiceManual::Init(const std::string& key, const std::vector<AdUnit>& units) {
    ++initCalls;
    appKey = key;
    adUnits = units;
    m_initialized = true;
}

void RewardedVideoServiceManual::Reward(const std::string& placement) {
    onRewardedVideoAdRewarded.Raise(RewardedVideoPlacement{placement, "Reward", 1});
}

void RewardedVideoServiceManual::FailShow(int code, const std::string& description) {
    onRewardedVideoAdShowFailed.Raise(RewardedVideoError{code, description});
}

void RewardedVideoServiceManual::ChangeAvailability(bool nowAvailable) {
    // Set before raising, so a listener that asks IsRewardedVideoAvailable() already gets the new
    // answer.
    available = nowAvailable;
    onRewardedVideoAvailabilityChanged.Raise(nowAvailable);
}

} // namespace engine
