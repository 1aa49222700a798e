#pragma once
// The gems a finished race pays before any video: the stars' entry of the track's reward list plus
// the gems picked up on the road. The race controller works it out at the finish, to keep it with
// the save made there; the result screen shows and pays the same number.
#include <string>
#include <vector>

namespace drift {

struct JSONDataHolder;
struct TrackGenerationSettings;

namespace RaceReward {

// The stars' entry of the list (clamped to it) plus the gems; an empty list pays `fallbackReward`
// for the stars.
int ComputeBaseGemsReward(const std::vector<int>& gemsRewardByStars, int stars, int collectedGems, int fallbackReward);

// The settings record whose list pays: the bonus level's own, else the one named by the track; an
// unknown name logs "trackSettings == null!! using first" and falls back to the first record.
const TrackGenerationSettings* FindTrackSettings(const JSONDataHolder& data, bool bonusLevel,
                                                 const std::string& trackSettingsId);

// ComputeBaseGemsReward over the data's settings record (or its fallbacks without data).
int BaseGems(const JSONDataHolder* data, bool bonusLevel, const std::string& trackSettingsId, int stars,
             int collectedGems);

} // namespace RaceReward
} // namespace drift
