#pragma once
// The design document ("DB/dictionaries"): every tuning value of the game. Plain records; each member
// initialiser is the value a record has when the document omits its key. Read once at start-up and then
// shared read-only.
#include "engine/math/Color.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace drift {

class JsonFieldReader;

enum class UpgradeType : int { Engine = 0, Wheels = 1, Turbo = 2 };

struct CommonSettings {
    int unlockedByDefaultCarId = 1;
    int afterRaceWatchAdMultiplyer = 3;
    int raceFinishedHardMoneyReward = 30;
    float noThanksDelayButton = 1.5f;
    int bonusLvlEveryLvl = 5;
    std::string openTermsOfUseURL;
    std::string openPrivacyPoliciesURL;
    int carIdToGetForAdToNovice = 0;

    // Carried by the document, read by nothing.
    int assetBundlesVersion = 1;
    std::string openApplicationInStoreAndroidURL;
    std::string androidAssetBundlesURL;
    std::string iosAssetBundlesURL;
    std::string winAssetBundlesURL;
    std::string openFBLinkURL;
    std::string openApplicationInStoreFBURL;
    std::string openApplicationInStoreIOSURL;
    float botSpeedDebuffOnPlayerSpeedBuff = 0;
};

// The daily challenge: one car and upgrade levels for every player, the settings of one campaign track
// for its road (generated from the date), and its pay.
struct DailyChallengeSettings {
    int carId = 1;
    int colorId = 1;
    int engineLvl = 0;
    int wheelsLvl = 0;
    int turboLvl = 0;
    int trackSettingsNum = 7;    // the campaign track whose length, pieces and bots the daily road uses
    int rewardGems = 20;         // paid for each finished attempt
    int newBestBonusGems = 10;   // paid on top when the attempt beats the day's best
};

struct CarMeta {
    int id = 0;
    std::string prefabPath;
    int guiNum = 0;
    std::string name;
    int gemsCost = 0;
    int adCost = 0;
    int defaultColorId = 0;
    float baseScoresMult = 1;
    int minLvl = 0;

    int firstPlacePointsCost = 0; // not read
};

struct CarUpgrade {
    UpgradeType type = UpgradeType::Engine;
    int maxLvl = 0;
    // Price of level n at index n-1; -1 marks a level bought by watching a rewarded video.
    std::vector<int> gemsPrices;
    float carMultiplierPerLvlIncrement = 0;

    // Not read.
    int minLvlGuiValue = 0;
    int maxLvlGuiValue = 0;
    std::string guiValueFormat;
    float maxZDistanceBoost = 0;

    static constexpr int WATCH_VIDEO_PRICE = -1;

    // 0 for level 0 or below and for levels past the price list; otherwise the listed price (maybe -1).
    int GetGemsPriceForLvl(int lvl) const;
};

struct CarColor {
    int id = 0;
    engine::Color color{0, 0, 0, 0};

    int adCost = 0; // not read
};

struct BonusSettings {
    int zombiesCountToBonusLevel = 0;

    // Not read.
    float magnetDuration = 0;
    float magnetForAdDuration = 0;
    float coinCoinsBonus = 0;
    float zombieCoinsBonus = 0;
    float turn360CoinsBonus = 0;
    float shieldDuration = 0;
    float nitroDuration = 0;
    float nitroAddMaxSpeed = 0;
    float nitroAddAcceleration = 0;
};

// One range of track numbers (both ends inclusive) and the entries its tracks use.
struct TracksSettingsHolder {
    int minLvl = 0;
    int maxLvl = 0;
    std::string trackSettingsId;
    std::string botSettingsId;
};

struct TrackGenerationSettings {
    std::string id;
    float trackLength = 0;
    float wallsAndPillarsMinDistance = 100;
    float wallsAndPillarsMaxDistance = 200;
    float gemsMinDistance = 30;
    float gemsMaxDistance = 50;
    std::vector<int> gemsRewardByStars; // index stars-1, clamped to the list

    // Not read.
    float zombieMinDistance = 30;
    float zombieMaxDistance = 50;
};

struct TrackBotsSettings {
    std::string id;
    float minDistanceToPlayerToChangeLine = 40;
    float minDistanceToPlayerToStartChangeLine = 50;
    float maxDistanceToPlayerToStartChangeLine = 70;
    float probabilityToChangeSide = 50; // percent
    float distanceToSpawnFirstBotFirstLvl = 140;
    float distanceToSpawnFirstBot = 40;
    float distanceToSpawnBotsSameSideMin = 25;
    float distanceToSpawnBotsSameSideMax = 50;
    float distanceToSpawnBotsOtherSideMin = 35;
    float distanceToSpawnBotsOtherSideMax = 55;
    float directBotsMaxSpeedPart = 0.6f;
    int maxBotOnOneSide = 2;

    float maxSpeedCoef = 0; // not read
};

struct TrackScoresSettings {
    float scoresPerMeter = 5;
    float scoresPerAction = 50;
    float trackLengthDelta = -30;
    float targetActionCount = 8;
    std::vector<float> scoresPartToStars;
    std::vector<int> trackNumsForTargetMult;
    float trackMultIncreaseStep = 0.2f;
    int tracksCountForNewStep = 5;
    int maxTrackNum = 740;
};

struct TrackPartMeta {
    std::string trackPartId;
    bool canBeXMirrored = false;

    float weight = 0; // not read: variants are drawn uniformly

    static constexpr std::string_view PREFAB_FOLDER = "ResAB/Roads/Completed/";

    static std::string GetPrefabPathById(const std::string& trackPartId);
};

struct DecorationObjectMeta {
    std::string prefabName;
    float minDistanceFromRoad = 0;
    float maxDistanceFromRoad = 0;
    int maxInstancesCount = 0;
    float radius = 0;
    float weight = 0;
};

struct DecorationSetMeta {
    std::vector<std::string> ambientPresets;
    std::vector<DecorationObjectMeta> decorationObjects;
    float weight = 10;
    int stepsToPlaceObjects = 500;
};

struct JSONDataHolder {
    std::vector<CarMeta> cars;
    std::vector<CarUpgrade> carUpgrades;
    BonusSettings bonusSettings;
    std::vector<TracksSettingsHolder> trackSettingsByNum;
    std::vector<TrackGenerationSettings> tracksSettings;
    TrackGenerationSettings trackBonusSettings;
    TrackScoresSettings trackScoresSettings;
    std::vector<TrackBotsSettings> trackBotsSettings;
    std::vector<TrackPartMeta> trackParts;
    std::vector<DecorationSetMeta> decorationSets;
    std::vector<CarColor> carColors;
    CommonSettings commonSettings;
    DailyChallengeSettings dailyChallenge;
};

// Why a text is not a design document at all (not JSON, or its root is not an object). Line and column are
// set for JSON syntax errors.
struct DesignDocumentError {
    std::string message;
    int line = 0;
    int column = 0;
};

// Reads the whole document into `out`. Wrong-typed keys keep their defaults and are logged as warnings with
// their JSON path; only a text that is not a JSON object fails, and then `out` is left untouched.
std::optional<DesignDocumentError> ParseDesignDocument(std::string_view text, JSONDataHolder& out);
// The same with the caller's reader, to collect the issues instead of (or besides) logging them.
std::optional<DesignDocumentError> ParseDesignDocument(std::string_view text, JSONDataHolder& out,
                                                       JsonFieldReader& reader);

// Record readers used by JsonFieldReader (one per record type).
void ReadJsonRecord(const nlohmann::json& j, CommonSettings& r, JsonFieldReader& reader,
                    const std::string& path);
void ReadJsonRecord(const nlohmann::json& j, CarMeta& r, JsonFieldReader& reader, const std::string& path);
void ReadJsonRecord(const nlohmann::json& j, CarUpgrade& r, JsonFieldReader& reader, const std::string& path);
void ReadJsonRecord(const nlohmann::json& j, CarColor& r, JsonFieldReader& reader, const std::string& path);
void ReadJsonRecord(const nlohmann::json& j, BonusSettings& r, JsonFieldReader& reader,
                    const std::string& path);
void ReadJsonRecord(const nlohmann::json& j, TracksSettingsHolder& r, JsonFieldReader& reader,
                    const std::string& path);
void ReadJsonRecord(const nlohmann::json& j, TrackGenerationSettings& r, JsonFieldReader& reader,
                    const std::string& path);
void ReadJsonRecord(const nlohmann::json& j, TrackBotsSettings& r, JsonFieldReader& reader,
                    const std::string& path);
void ReadJsonRecord(const nlohmann::json& j, TrackScoresSettings& r, JsonFieldReader& reader,
                    const std::string& path);
void ReadJsonRecord(const nlohmann::json& j, TrackPartMeta& r, JsonFieldReader& reader,
                    const std::string& path);
void ReadJsonRecord(const nlohmann::json& j, DecorationObjectMeta& r, JsonFieldReader& reader,
                    const std::string& path);
void ReadJsonRecord(const nlohmann::json& j, DecorationSetMeta& r, JsonFieldReader& reader,
                    const std::string& path);
void ReadJsonRecord(const nlohmann::json& j, JSONDataHolder& r, JsonFieldReader& reader,
                    const std::string& path);

} // namespace drift
