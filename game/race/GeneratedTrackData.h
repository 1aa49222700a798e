#pragma once
// The generated-track record: the one persistent description of a track (its chain of road pieces, the
// planned roadside objects and its lighting). Kept in preference storage under
// "currentTrackGeneratedData" and rebuilt on every replay until the player advances.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/math/Vector3.h"
#include "game/race/GameMode.h"

namespace drift {

class JsonFieldReader;

// Instances of one object template, in placement order; world positions and yaw in degrees.
struct TrackObjectsInstances {
    std::string prefabId;
    std::vector<engine::Vector3> positions;
    std::vector<float> yRotations;
};

struct GeneratedTrackData {
    // One road piece of the chain.
    struct TrackPartDataHolder {
        std::string trackPartId;
        bool xMirrored = false;
        // Part of the decorative run after the finish: built, but not part of the race spline.
        bool finishDecoration = false;

        TrackPartDataHolder() = default;
        TrackPartDataHolder(std::string trackPartId_, bool xMirrored_, bool finishDecoration_)
            : trackPartId(std::move(trackPartId_)), xMirrored(xMirrored_), finishDecoration(finishDecoration_) {}

        // The same variant: id and mirroring (finishDecoration is ignored).
        bool SameAs(const TrackPartDataHolder& x) const { return trackPartId == x.trackPartId && xMirrored == x.xMirrored; }
        std::string GetPrefPathById() const;
        bool operator==(const TrackPartDataHolder&) const = default;
    };

    float trackLength = 0;
    int trackNum = 0;
    std::string trackSettingsId;
    std::string botSettingsId;
    GameMode gameMode = GameMode::OneWay;
    std::vector<TrackPartDataHolder> generatedTrack;
    std::vector<TrackObjectsInstances> decorPositions;
    std::vector<TrackObjectsInstances> objectsPositions;
    std::string ambientPresetId;
    // What the generator was seeded with: the same seed, track and design data build the same road.
    unsigned generationSeed = 0;
};

// Compact JSON with the keys in field order and floats in their shortest form ("0.8", not
// "0.800000011920929"), so a stored record reads back to exactly the same values.
std::string ToJsonText(const GeneratedTrackData& record);
// A stable hash of the record's text, as 16 hex digits: the "road" of a race's summary line.
std::string RoadHash(const GeneratedTrackData& record);
// Reads a stored record: a missing key keeps its default, a wrong-typed key keeps it too (logged).
// Throws engine::Error when the text is not a JSON object at all.
void FromJsonText(std::string_view text, GeneratedTrackData& record);

void ReadJsonRecord(const nlohmann::json& j, TrackObjectsInstances& r, JsonFieldReader& reader,
                    const std::string& path);
void ReadJsonRecord(const nlohmann::json& j, GeneratedTrackData::TrackPartDataHolder& r, JsonFieldReader& reader,
                    const std::string& path);
void ReadJsonRecord(const nlohmann::json& j, GeneratedTrackData& r, JsonFieldReader& reader,
                    const std::string& path);

} // namespace drift
