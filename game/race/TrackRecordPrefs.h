#pragma once
#include <optional>
#include <string_view>

#include "game/race/GeneratedTrackData.h"

namespace drift {

// Where the generated-track record lives between races: preference storage, through the game's guarded
// access (failures are logged, never thrown).
class TrackRecordPrefs {
public:
    static constexpr std::string_view CURRENT_TRACK_GENERATED_DATA_KEY = "currentTrackGeneratedData";

    // None when nothing (or an empty text) is stored, or when it cannot be read (reported, and the text
    // kept aside).
    static std::optional<GeneratedTrackData> Load();
    // Stores the record and writes it to disk at once, or with the open save point.
    static void Save(const GeneratedTrackData& record);
};

} // namespace drift
