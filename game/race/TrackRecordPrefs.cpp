#include "game/race/TrackRecordPrefs.h"

#include "engine/platform/PreferenceStorage.h"
#include "game/progress/TryCatchPrefs.h"

namespace drift {

namespace {
// The record last read or written with its stored text. The restart after a race reads back what
// the race before it stored; parsing that again would cost the frame the next scene starts in.
// A stored text that differs in any byte is read afresh, whoever wrote it.
struct Memo {
    std::string text;
    GeneratedTrackData record;
};
std::optional<Memo>& LastRecord() {
    static std::optional<Memo> memo;
    return memo;
}

std::optional<std::string> StoredText() {
    try {
        auto& prefs = engine::PreferenceStorage::Current();
        if (prefs.HasKey(TrackRecordPrefs::CURRENT_TRACK_GENERATED_DATA_KEY))
            return prefs.GetString(TrackRecordPrefs::CURRENT_TRACK_GENERATED_DATA_KEY);
    } catch (...) { // the guarded read below reports it
    }
    return std::nullopt;
}
} // namespace

std::optional<GeneratedTrackData> TrackRecordPrefs::Load() {
    std::optional<std::string> text = StoredText();
    if (auto& memo = LastRecord(); memo && text && !text->empty() && *text == memo->text) return memo->record;
    auto loaded = TryCatchPrefs::LoadObject<GeneratedTrackData>(CURRENT_TRACK_GENERATED_DATA_KEY);
    if (loaded && text) LastRecord() = Memo{std::move(*text), *loaded};
    return loaded;
}

void TrackRecordPrefs::Save(const GeneratedTrackData& record) {
    TryCatchPrefs::SaveObject(CURRENT_TRACK_GENERATED_DATA_KEY, record);
    // The text reads back to exactly this record, so it can stand for what a read would give.
    if (std::optional<std::string> text = StoredText(); text && !text->empty())
        LastRecord() = Memo{std::move(*text), record};
    else
        LastRecord().reset();
}

} // namespace drift
