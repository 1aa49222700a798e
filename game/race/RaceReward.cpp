/*
 * Turns a race result into its gem payout: BaseGems finds the settings record and a fallback
 * amount, then ComputeBaseGemsReward reads the star entry from that record's list and adds the
 * collected gems.
 */
#include "game/race/RaceReward.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/design_data/DesignRecords.h"

namespace drift::RaceReward {

int ComputeBaseGemsReward(const std::vector<int>& gemsRewardByStars, int stars, int collectedGems, int fallbackReward) {
    if (gemsRewardByStars.empty()) return fallbackReward + collectedGems;
    // Zero stars give -1, which is raised to 0, so the lowest entry still pays; with three
    // entries, five stars pay entry 2.
    int index = std::clamp(stars - 1, 0, int(gemsRewardByStars.size()) - 1);
    return gemsRewardByStars[size_t(index)] + collectedGems;
}

const TrackGenerationSettings* FindTrackSettings(const JSONDataHolder& data, bool bonusLevel,
                                                 const std::string& trackSettingsId) {
    if (bonusLevel) return &data.trackBonusSettings;
    for (const auto& t : data.tracksSettings)
        if (t.id == trackSettingsId) return &t;
    engine::Log::Error("trackSettings == null!! using first");
    return data.tracksSettings.empty() ? nullptr : &data.tracksSettings.front();
}

int BaseGems(const JSONDataHolder* data, bool bonusLevel, const std::string& trackSettingsId, int stars,
             int collectedGems) {
    // Without data or any ordinary track record, settings stays null, and the empty list passed
    // below selects the fallback.
    const TrackGenerationSettings* settings = data ? FindTrackSettings(*data, bonusLevel, trackSettingsId) : nullptr;
    int fallback = data ? data->commonSettings.raceFinishedHardMoneyReward : CommonSettings{}.raceFinishedHardMoneyReward;
    return ComputeBaseGemsReward(settings ? settings->gemsRewardByStars : std::vector<int>{}, stars, collectedGems,
                                 fallback);
}

} // namespace drift::RaceReward
