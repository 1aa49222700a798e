#include "game/race/TrackRecordPrefs.h"

#include "game/progress/TryCatchPrefs.h"

namespace drift {

std::optional<GeneratedTrackData> TrackRecordPrefs::Load() {
    return TryCatchPrefs::LoadObject<GeneratedTrackData>(CURRENT_TRACK_GENERATED_DATA_KEY);
}

void TrackRecordPrefs::Save(const GeneratedTrackData& record) {
    TryCatchPrefs::SaveObject(CURRENT_TRACK_GENERATED_DATA_KEY, record);
}

} // namespace drift
