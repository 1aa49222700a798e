#include "game/race/TrackRecordPrefs.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/PreferenceStorage.h"
#include "game/services/ErrorReporter.h"

namespace drift {

// Both bodies are what TryCatchPrefs::LoadObject / SaveObject do; they become one call each to it.
std::optional<GeneratedTrackData> TrackRecordPrefs::Load() {
    try {
        auto& prefs = engine::PreferenceStorage::Current();
        if (!prefs.HasKey(CURRENT_TRACK_GENERATED_DATA_KEY)) return std::nullopt;
        std::string text = prefs.GetString(CURRENT_TRACK_GENERATED_DATA_KEY);
        if (text.empty()) return std::nullopt;
        GeneratedTrackData record;
        FromJsonText(text, record);
        return record;
    } catch (...) {
        ErrorReporter::ReportPrefsError();
        return std::nullopt;
    }
}

void TrackRecordPrefs::Save(const GeneratedTrackData& record) {
    try {
        auto& prefs = engine::PreferenceStorage::Current();
        prefs.SetString(CURRENT_TRACK_GENERATED_DATA_KEY, ToJsonText(record));
        prefs.Save();
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("SaveObject error: ") + e.what() + " " + engine::CurrentExceptionStack());
    } catch (...) {
        engine::Log::Error("SaveObject error: unknown error");
    }
}

} // namespace drift
