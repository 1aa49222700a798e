/*
 * Turns the text of a design document into a filled JSONDataHolder and answers two small lookups
 * on its records. The macro lines name the fields that belong to each record, from the small
 * settings structs up to the holder that groups them all. Parsing runs in stages: text to a JSON
 * tree, a check of the root, then the tree into records through a JsonFieldReader. The caller's
 * holder is replaced as the last step, after both checks have passed.
 */
#include "game/design_data/DesignRecords.h"

#include "game/design_data/JsonFieldReader.h"

namespace drift {

// Levels count from 1 while the list counts from 0. With three prices, level 1 gives
// gemsPrices[0], level 3 gives gemsPrices[2], and levels 0 and 4 give 0. The list's length sets
// the limit, not maxLvl, and a result of 0 can also be a price stored as 0.
int CarUpgrade::GetGemsPriceForLvl(int lvl) const {
    // This must come before the index is computed: level 0 would turn into -1 and then a huge
    // std::size_t.
    if (lvl <= 0 || lvl > static_cast<int>(gemsPrices.size())) return 0;
    return gemsPrices[static_cast<std::size_t>(lvl - 1)];
}

// Joins the two strings as they are, so any separator has to be part of PREFAB_FOLDER or the id.
// An empty id gives the folder alone.
std::string TrackPartMeta::GetPrefabPathById(const std::string& trackPartId) {
    return std::string(PREFAB_FOLDER) + trackPartId;
}

DRIFT_JSON_RECORD(CommonSettings, unlockedByDefaultCarId, afterRaceWatchAdMultiplyer,
                  raceFinishedHardMoneyReward, noThanksDelayButton, bonusLvlEveryLvl, openTermsOfUseURL,
                  openPrivacyPoliciesURL, carIdToGetForAdToNovice, assetBundlesVersion,
                  openApplicationInStoreAndroidURL, androidAssetBundlesURL, iosAssetBundlesURL,
                  winAssetBundlesURL, openFBLinkURL, openApplicationInStoreFBURL,
                  openApplicationInStoreIOSURL, botSpeedDebuffOnPlayerSpeedBuff)

DRIFT_JSON_RECORD(CarMeta, id, prefabPath, guiNum, name, gemsCost, adCost, defaultColorId, baseScoresMult,
                  minLvl, firstPlacePointsCost)

DRIFT_JSON_RECORD(CarUpgrade, type, maxLvl, gemsPrices, carMultiplierPerLvlIncrement, minLvlGuiValue,
                  maxLvlGuiValue, guiValueFormat, maxZDistanceBoost)

DRIFT_JSON_RECORD(CarColor, id, color, adCost)

DRIFT_JSON_RECORD(BonusSettings, zombiesCountToBonusLevel, magnetDuration, magnetForAdDuration,
                  coinCoinsBonus, zombieCoinsBonus, turn360CoinsBonus, shieldDuration, nitroDuration,
                  nitroAddMaxSpeed, nitroAddAcceleration)

DRIFT_JSON_RECORD(TracksSettingsHolder, minLvl, maxLvl, trackSettingsId, botSettingsId)

DRIFT_JSON_RECORD(TrackGenerationSettings, id, trackLength, wallsAndPillarsMinDistance,
                  wallsAndPillarsMaxDistance, gemsMinDistance, gemsMaxDistance, gemsRewardByStars,
                  zombieMinDistance, zombieMaxDistance)

DRIFT_JSON_RECORD(TrackBotsSettings, id, minDistanceToPlayerToChangeLine,
                  minDistanceToPlayerToStartChangeLine, maxDistanceToPlayerToStartChangeLine,
                  probabilityToChangeSide, distanceToSpawnFirstBotFirstLvl, distanceToSpawnFirstBot,
                  distanceToSpawnBotsSameSideMin, distanceToSpawnBotsSameSideMax,
                  distanceToSpawnBotsOtherSideMin, distanceToSpawnBotsOtherSideMax, directBotsMaxSpeedPart,
                  maxBotOnOneSide, maxSpeedCoef)

DRIFT_JSON_RECORD(TrackScoresSettings, scoresPerMeter, scoresPerAction, trackLengthDelta, targetActionCount,
                  scoresPartToStars, trackNumsForTargetMult, trackMultIncreaseStep, tracksCountForNewStep,
                  maxTrackNum)

DRIFT_JSON_RECORD(TrackPartMeta, trackPartId, canBeXMirrored, weight)

DRIFT_JSON_RECORD(DecorationObjectMeta, prefabName, minDistanceFromRoad, maxDistanceFromRoad,
                  maxInstancesCount, radius, weight)

DRIFT_JSON_RECORD(DailyChallengeSettings, carId, colorId, engineLvl, wheelsLvl, turboLvl, trackSettingsNum, rewardGems,
                  newBestBonusGems)

DRIFT_JSON_RECORD(DecorationSetMeta, ambientPresets, decorationObjects, weight, stepsToPlaceObjects)

DRIFT_JSON_RECORD(JSONDataHolder, cars, carUpgrades, bonusSettings, trackSettingsByNum, tracksSettings,
                  trackBonusSettings, trackScoresSettings, trackBotsSettings, trackParts, decorationSets,
                  carColors, commonSettings, dailyChallenge)

std::optional<DesignDocumentError> ParseDesignDocument(std::string_view text, JSONDataHolder& out,
                                                       JsonFieldReader& reader) {
    // Success means that the text parsed and its root is an object; a bad field inside does not
    // produce a returned error. On an error, out keeps what it held before.
    nlohmann::json json;
    JsonTextError textError;
    if (!ParseJsonText(text, json, textError))
        return DesignDocumentError{"parse error at " + textError.message, textError.line, textError.column};
    // A root of the wrong type is not "one bad field": nothing of the document could be used.
    if (!json.is_object())
        return DesignDocumentError{std::string("the document is not a JSON object but ") + json.type_name(),
                                   0, 0};
    // Filling a fresh holder keeps values of an earlier load in out from mixing with this
    // document.
    JSONDataHolder data;
    ReadJsonRecord(json, data, reader, "");
    out = std::move(data);
    return std::nullopt;
}

// The reader lives for this call only, so a caller that needs it afterwards must pass its own to
// the other overload.
std::optional<DesignDocumentError> ParseDesignDocument(std::string_view text, JSONDataHolder& out) {
    JsonFieldReader reader("DB/dictionaries");
    return ParseDesignDocument(text, out, reader);
}

} // namespace drift
