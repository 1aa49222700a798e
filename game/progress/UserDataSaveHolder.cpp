/*
 * Turns the save record into JSON text and back. ToJsonText sets the keys one by one to fix their
 * order, with the ToJson helpers for the nested records. FromJsonText works in stages, checking
 * size, syntax, fields and list lengths, and replaces the caller's record only once they have
 * passed. Both directions share the key names, so a new field has to be added to the struct, the
 * field list and ToJsonText alike.
 */
#include "game/progress/UserDataSaveHolder.h"

#include "engine/core/DataLimits.h"
#include "engine/core/Error.h"
#include "game/design_data/JsonFieldReader.h"
#include "game/util/JsonFloat.h"

namespace drift {

// The spelling of the names is part of the stored format. Renaming carUpgardeLvls, for instance,
// would make existing records appear to lack the key, and their upgrades would load as an empty
// list.
DRIFT_JSON_RECORD(UserSettings, Sensetivity, IsLowQuality, VibrateOn)
DRIFT_JSON_RECORD(CarUpgradeLvlHolder, carId, upgradeType, lvl)
DRIFT_JSON_RECORD(CarColors, carId, unlockedColors)
DRIFT_JSON_RECORD(SelectedCarColor, carId, colorId)
DRIFT_JSON_RECORD(UserDataSaveHolder, scores, softMoney, hardMoney, currentTrack, zombiesCounter, userSettings,
                  unlockedCars, LastSelectedCarId, watchedAdForCars, watchedAdForCarColors,
                  firstPlacePointsToUnlockCar, firstPlaceMissedCarIds, carUpgardeLvls, carsUnlockedColors,
                  lastSelectedCarColors, lastTrackRateUsWasShowed, rateUsWasRated, policyAccepted,
                  totalZombiesCounter, lastAvailableCarsCountShowed, totalGemsCounter, totalBallsCounter,
                  pendingRaceReward)

namespace {

using ordered_json = nlohmann::ordered_json;

ordered_json ToJson(const UserSettings& s) {
    ordered_json j = ordered_json::object();
    // JSON numbers are held as double, so a plain float of 0.1 would be written as
    // 0.10000000149011612.
    j["Sensetivity"] = ShortestFloatForJson(s.Sensetivity);
    j["IsLowQuality"] = s.IsLowQuality;
    j["VibrateOn"] = s.VibrateOn;
    return j;
}

ordered_json ToJson(const CarUpgradeLvlHolder& h) {
    ordered_json j = ordered_json::object();
    j["carId"] = h.carId;
    // Stored as a number, so the numeric values of UpgradeType are part of the format. Reordering
    // them would assign saved levels to other upgrades.
    j["upgradeType"] = static_cast<int>(h.upgradeType);
    j["lvl"] = h.lvl;
    return j;
}

ordered_json ToJson(const CarColors& c) {
    ordered_json j = ordered_json::object();
    j["carId"] = c.carId;
    j["unlockedColors"] = c.unlockedColors;
    return j;
}

ordered_json ToJson(const SelectedCarColor& c) {
    ordered_json j = ordered_json::object();
    j["carId"] = c.carId;
    j["colorId"] = c.colorId;
    return j;
}

template <class T> ordered_json ToJsonList(const std::vector<T>& list) {
    // Starting from an explicit array makes an empty list come out as [], where a
    // default-constructed value would be null.
    ordered_json a = ordered_json::array();
    for (const T& x : list) a.push_back(ToJson(x));
    return a;
}

} // namespace

std::string ToJsonText(const UserDataSaveHolder& r) {
    ordered_json j = ordered_json::object();
    j["scores"] = r.scores;
    j["softMoney"] = r.softMoney;
    j["hardMoney"] = r.hardMoney;
    j["currentTrack"] = r.currentTrack;
    j["zombiesCounter"] = r.zombiesCounter;
    j["userSettings"] = ToJson(r.userSettings);
    j["unlockedCars"] = r.unlockedCars;
    j["LastSelectedCarId"] = r.LastSelectedCarId;
    j["watchedAdForCars"] = r.watchedAdForCars;
    j["watchedAdForCarColors"] = r.watchedAdForCarColors;
    j["firstPlacePointsToUnlockCar"] = r.firstPlacePointsToUnlockCar;
    j["firstPlaceMissedCarIds"] = r.firstPlaceMissedCarIds;
    j["carUpgardeLvls"] = ToJsonList(r.carUpgardeLvls);
    j["carsUnlockedColors"] = ToJsonList(r.carsUnlockedColors);
    j["lastSelectedCarColors"] = ToJsonList(r.lastSelectedCarColors);
    j["lastTrackRateUsWasShowed"] = r.lastTrackRateUsWasShowed;
    j["rateUsWasRated"] = r.rateUsWasRated;
    j["policyAccepted"] = r.policyAccepted;
    j["totalZombiesCounter"] = r.totalZombiesCounter;
    j["lastAvailableCarsCountShowed"] = r.lastAvailableCarsCountShowed;
    j["totalGemsCounter"] = r.totalGemsCounter;
    j["totalBallsCounter"] = r.totalBallsCounter;
    j["pendingRaceReward"] = r.pendingRaceReward;
    return j.dump();
}

namespace {
void CheckList(std::size_t size, std::size_t limit, const char* key) {
    // A list exactly at the limit passes.
    if (size > limit)
        throw engine::Error(std::string("The save record is over its bounds: ") + key + " has " +
                            std::to_string(size) + " entries, at most " + std::to_string(limit) + " allowed");
}

void CheckBounds(const UserDataSaveHolder& r) {
    using namespace engine::limits;
    CheckList(r.unlockedCars.size(), MAX_SAVE_RECORD_LIST, "unlockedCars");
    CheckList(r.firstPlaceMissedCarIds.size(), MAX_SAVE_RECORD_LIST, "firstPlaceMissedCarIds");
    CheckList(r.carUpgardeLvls.size(), MAX_SAVE_RECORD_LIST, "carUpgardeLvls");
    CheckList(r.carsUnlockedColors.size(), MAX_SAVE_RECORD_LIST, "carsUnlockedColors");
    CheckList(r.lastSelectedCarColors.size(), MAX_SAVE_RECORD_LIST, "lastSelectedCarColors");
    // The check of carsUnlockedColors above counts cars only, so the colours inside each car need
    // their own limit.
    for (const auto& c : r.carsUnlockedColors) CheckList(c.unlockedColors.size(), MAX_COLORS_PER_CAR, "unlockedColors");
}
} // namespace

void FromJsonText(std::string_view text, UserDataSaveHolder& out, std::string* fieldIssues) {
    // Comes before parsing, so an oversized text is refused without building a JSON tree from it.
    if (text.size() > engine::limits::MAX_SAVE_RECORD_BYTES)
        throw engine::Error("The save record is over its bounds: " + std::to_string(text.size()) + " bytes");
    nlohmann::json json;
    JsonTextError error;
    if (!ParseJsonText(text, json, error)) throw engine::Error("The save record is not JSON: " + error.message);
    // Text such as [] or 5 is valid JSON and gets past the parser, but has no keys to read.
    if (!json.is_object())
        throw engine::Error(std::string("The save record is not a JSON object but ") + json.type_name());
    // Filled separately from out, so a throw on the way leaves the caller's record as it was.
    UserDataSaveHolder record;
    JsonFieldReader reader("save record");
    ReadJsonRecord(json, record, reader, "");
    CheckBounds(record);
    out = std::move(record);
    if (fieldIssues) {
        // Reached only on success; after a throw the caller's string still holds its earlier text.
        fieldIssues->clear();
        for (const JsonReadIssue& issue : reader.Issues()) {
            // An unknown key leaves no field at its default, so it does not belong in this list.
            if (issue.kind == JsonReadIssueKind::UnknownKey) continue;
            if (!fieldIssues->empty()) *fieldIssues += "; ";
            *fieldIssues += issue.path + ": " + issue.message;
        }
    }
}

} // namespace drift
