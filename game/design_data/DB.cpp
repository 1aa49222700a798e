/*
 * Loads the design document into one set of records and answers lookups by scanning its lists.
 * FinishLoadDictionaries parses into a separate holder and swaps it in only once it is accepted,
 * then raises onLoadDictionaries. The track lookups take two steps: FindHolder turns a track
 * number into a range, and the id in that range selects the settings entry. The pointers handed
 * out point into the loaded records.
 */
#include "game/design_data/DB.h"

#include "game/design_data/DesignDataValidator.h"
#include "game/util/MissingContent.h"
#include "game/util/PlayerNotices.h"

#include <algorithm>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "game/services/ResHelper.h"
#include "game/util/Format.h"

namespace drift {

using engine::Log;

void DB::LoadDictionariesFromResources() {
    Log::Info("LoadDictionariesFromResources!!");
    auto asset = ResHelper::Load<TextAsset>(DICTIONARIES_RESOURCE);
    if (!asset) {
        try {
            // Thrown and caught on the spot so that the log line can carry the error's stack
            // trace.
            throw engine::Error(std::string("the text resource ") + DICTIONARIES_RESOURCE + " is missing");
        } catch (const engine::Error& e) {
            Log::Error(std::string("Cant finish load dictionaries msg = ") + e.what() + "\n" + e.stackTrace());
        }
        PlayerNotices::Post(PlayerNotices::GAME_DATA_DAMAGED);
        return;
    }
    FinishLoadDictionaries(asset->text, true);
}

void DB::FinishLoadDictionaries(std::string_view data, bool requirePlayable) {
    try {
        // Parsing fills a local holder, so a failure halfway through leaves the records in use
        // untouched.
        auto holder = std::make_unique<JSONDataHolder>();
        if (auto error = ParseDesignDocument(data, *holder)) throw engine::Error(error->message);
        // Readable but unplayable: every race would be built from nothing, one after the other.
        if (std::string why = requirePlayable ? DesignDataValidator::NothingToRaceOn(*holder) : ""; !why.empty()) {
            MissingContent::Report("the design document " + std::string(DICTIONARIES_RESOURCE) +
                                   " leaves nothing to race on: " + why);
            return;
        }
        // This frees the records of an earlier load, and pointers obtained from the lookups before
        // it must not be used afterwards.
        m_dataHolder = std::move(holder);
        m_initialized = true;
    } catch (...) {
        Log::Error("Cant finish load dictionaries msg = " + engine::CurrentExceptionMessage() + "\n" +
                   engine::CurrentExceptionStack());
        PlayerNotices::Post(PlayerNotices::GAME_DATA_DAMAGED);
        return;
    }
    onLoadDictionaries.Raise(); // a throwing listener is logged and does not undo the load
}

bool DB::CheckLoaded() const {
    if (m_dataHolder) return true;
    Log::Error("DB.dataHolder == null!");
    return false;
}

const CommonSettings* DB::GetCommonSettings() const {
    if (!CheckLoaded()) return nullptr;
    return &m_dataHolder->commonSettings;
}

// Sorts a copy, so the document's own order stays as loaded; cars with equal guiNum keep that
// order among themselves.
std::vector<CarMeta> DB::GetGUISortedCars() const {
    if (!CheckLoaded()) return {};
    std::vector<CarMeta> cars = m_dataHolder->cars;
    std::stable_sort(cars.begin(), cars.end(), [](const CarMeta& a, const CarMeta& b) { return a.guiNum < b.guiNum; });
    return cars;
}

// The first entry of the type wins. A type that is not listed gives null without a log line.
const CarUpgrade* DB::GetCarUpgrade(UpgradeType upgradeType) const {
    if (!CheckLoaded()) return nullptr;
    for (const auto& u : m_dataHolder->carUpgrades)
        if (u.type == upgradeType) return &u;
    return nullptr;
}

// Call only after CheckLoaded, since m_dataHolder is used unchecked. The first matching range in
// document order wins. With ranges 1-5 and 6-10, track 7 gets the second; tracks 0 and 12 match
// none, are logged and also get the second, being the last. The two text arguments serve only the
// log message.
const TracksSettingsHolder* DB::FindHolder(int trackNum, const char* lookup, const char* what) const {
    const auto& holders = m_dataHolder->trackSettingsByNum;
    for (const auto& h : holders)
        if (h.minLvl <= trackNum && trackNum <= h.maxLvl) return &h;
    Log::Error(Format("{0} cant find {1} holder for num = {2}", lookup, what, trackNum));
    if (holders.empty()) return nullptr;
    return &holders.back();
}

const TrackGenerationSettings* DB::GetTrackSettingsByNum(int trackNum) const {
    if (!CheckLoaded()) return nullptr;
    const auto* holder = FindHolder(trackNum, "GetTrackSettingsByNum", "track settings");
    const auto& list = m_dataHolder->tracksSettings;
    if (holder)
        for (const auto& s : list)
            if (s.id == holder->trackSettingsId) return &s;
    // Reached when there are no ranges at all, with an empty id in the message, or when the range
    // names an id that no entry has.
    Log::Error("GetTrackSettingsByNum cant find track settings with id = " + (holder ? holder->trackSettingsId : ""));
    return list.empty() ? nullptr : &list.front();
}

// Uses the same ranges as GetTrackSettingsByNum but follows botSettingsId into the bot list.
const TrackBotsSettings* DB::GetBotSettingsByTrackNum(int trackNum) const {
    if (!CheckLoaded()) return nullptr;
    const auto* holder = FindHolder(trackNum, "GetBotSettingsByTrackNum", "bot settings");
    const auto& list = m_dataHolder->trackBotsSettings;
    if (holder)
        for (const auto& s : list)
            if (s.id == holder->botSettingsId) return &s;
    Log::Error("GetBotSettingsByTrackNum cant find bot settings with id = " + (holder ? holder->botSettingsId : ""));
    return list.empty() ? nullptr : &list.front();
}

} // namespace drift
