#include "game/race/GeneratedTrackData.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/DataLimits.h"
#include "engine/core/Error.h"
#include "game/design_data/DesignRecords.h"
#include "game/design_data/JsonFieldReader.h"
#include "game/util/JsonFloat.h"

namespace drift {

namespace {

using ordered_json = nlohmann::ordered_json;

ordered_json ToJson(const TrackObjectsInstances& r) {
    ordered_json positions = ordered_json::array();
    for (const auto& p : r.positions) {
        ordered_json v = ordered_json::object();
        v["x"] = ShortestFloatForJson(p.x);
        v["y"] = ShortestFloatForJson(p.y);
        v["z"] = ShortestFloatForJson(p.z);
        positions.push_back(std::move(v));
    }
    ordered_json yaws = ordered_json::array();
    for (float y : r.yRotations) yaws.push_back(ShortestFloatForJson(y));
    ordered_json j = ordered_json::object();
    j["prefabId"] = r.prefabId;
    j["positions"] = std::move(positions);
    j["yRotations"] = std::move(yaws);
    return j;
}

ordered_json ToJson(const std::vector<TrackObjectsInstances>& list) {
    ordered_json a = ordered_json::array();
    for (const auto& e : list) a.push_back(ToJson(e));
    return a;
}

} // namespace

std::string GeneratedTrackData::TrackPartDataHolder::GetPrefPathById() const {
    return TrackPartMeta::GetPrefabPathById(trackPartId);
}

std::string ToJsonText(const GeneratedTrackData& r) {
    ordered_json track = ordered_json::array();
    for (const auto& part : r.generatedTrack) {
        ordered_json p = ordered_json::object();
        p["trackPartId"] = part.trackPartId;
        p["xMirrored"] = part.xMirrored;
        p["finishDecoration"] = part.finishDecoration;
        track.push_back(std::move(p));
    }
    ordered_json j = ordered_json::object();
    j["trackLength"] = ShortestFloatForJson(r.trackLength);
    j["trackNum"] = r.trackNum;
    j["trackSettingsId"] = r.trackSettingsId;
    j["botSettingsId"] = r.botSettingsId;
    j["gameMode"] = static_cast<int>(r.gameMode);
    j["generatedTrack"] = std::move(track);
    j["decorPositions"] = ToJson(r.decorPositions);
    j["objectsPositions"] = ToJson(r.objectsPositions);
    j["ambientPresetId"] = r.ambientPresetId;
    return j.dump();
}

DRIFT_JSON_RECORD(TrackObjectsInstances, prefabId, positions, yRotations)

DRIFT_JSON_RECORD(GeneratedTrackData::TrackPartDataHolder, trackPartId, xMirrored, finishDecoration)

DRIFT_JSON_RECORD(GeneratedTrackData, trackLength, trackNum, trackSettingsId, botSettingsId, gameMode,
                  generatedTrack, decorPositions, objectsPositions, ambientPresetId)

namespace {
[[noreturn]] void OverBounds(const std::string& what) {
    throw engine::Error("currentTrackGeneratedData is over its bounds: " + what);
}

void CheckString(const std::string& s, const char* key) {
    if (s.size() > engine::limits::MAX_RECORD_STRING)
        OverBounds(std::string(key) + " is " + std::to_string(s.size()) + " characters long");
}

void CheckBounds(const GeneratedTrackData& r) {
    using namespace engine::limits;
    if (!std::isfinite(r.trackLength) || r.trackLength < 0 || r.trackLength > MAX_TRACK_COORDINATE)
        OverBounds("trackLength " + std::to_string(r.trackLength));
    CheckString(r.trackSettingsId, "trackSettingsId");
    CheckString(r.botSettingsId, "botSettingsId");
    CheckString(r.ambientPresetId, "ambientPresetId");
    if (r.generatedTrack.size() > MAX_TRACK_PIECES)
        OverBounds("generatedTrack has " + std::to_string(r.generatedTrack.size()) + " pieces");
    for (const auto& p : r.generatedTrack) CheckString(p.trackPartId, "trackPartId");
    std::size_t groups = r.decorPositions.size() + r.objectsPositions.size(), positions = 0;
    if (groups > MAX_TRACK_OBJECT_GROUPS) OverBounds(std::to_string(groups) + " object groups");
    for (const auto* list : {&r.decorPositions, &r.objectsPositions})
        for (const auto& g : *list) {
            CheckString(g.prefabId, "prefabId");
            positions += std::max(g.positions.size(), g.yRotations.size());
            for (const auto& v : g.positions)
                if (!(std::abs(v.x) <= MAX_TRACK_COORDINATE && std::abs(v.y) <= MAX_TRACK_COORDINATE &&
                      std::abs(v.z) <= MAX_TRACK_COORDINATE))
                    OverBounds("a position of " + g.prefabId + " is out of range");
        }
    if (positions > MAX_TRACK_POSITIONS) OverBounds(std::to_string(positions) + " object positions");
}
} // namespace

void FromJsonText(std::string_view text, GeneratedTrackData& record) {
    if (text.size() > engine::limits::MAX_TRACK_RECORD_BYTES)
        OverBounds(std::to_string(text.size()) + " bytes");
    nlohmann::json j;
    JsonTextError error;
    if (!ParseJsonText(text, j, error)) throw engine::Error("currentTrackGeneratedData: " + error.message);
    if (!j.is_object())
        throw engine::Error(std::string("currentTrackGeneratedData: expected an object, found ") + j.type_name());
    GeneratedTrackData read;
    JsonFieldReader reader("currentTrackGeneratedData");
    ReadJsonRecord(j, read, reader, "");
    CheckBounds(read);
    record = std::move(read);
}

} // namespace drift
