#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "game/design_data/DesignRecords.h"

namespace drift {

// The design database: loads the design document once and answers the lookups of the race, the
// garage and the result screen. A service of the dependency injector; it owns the loaded records and
// every reader shares them read-only.
class DB {
public:
    static constexpr const char* DICTIONARIES_RESOURCE = "DB/dictionaries";

    // Null until a document has been loaded.
    const JSONDataHolder* dataHolder() const { return m_dataHolder.get(); }
    bool initialized() const { return m_initialized; }
    engine::Event<> onLoadDictionaries;

    void LoadDictionariesFromResources();
    // A text that is not a design document is logged ("Cant finish load dictionaries msg = ...") and
    // changes nothing.
    // requirePlayable: the game's own document, refused (MissingContent) when it leaves nothing to race
    // on; tools and tests load parts of documents without it.
    void FinishLoadDictionaries(std::string_view data, bool requirePlayable = false);

    // Null (and an error logged) while nothing is loaded.
    const CommonSettings* GetCommonSettings() const;
    // All cars by guiNum, ascending.
    std::vector<CarMeta> GetGUISortedCars() const;
    const CarUpgrade* GetCarUpgrade(UpgradeType upgradeType) const;
    // A number outside every range uses the last range; an unknown id the first entry (both logged).
    // Null only when nothing is loaded or the lists are empty.
    const TrackGenerationSettings* GetTrackSettingsByNum(int trackNum) const;
    const TrackBotsSettings* GetBotSettingsByTrackNum(int trackNum) const;

private:
    const TracksSettingsHolder* FindHolder(int trackNum, const char* lookup, const char* what) const;
    bool CheckLoaded() const;

    std::unique_ptr<JSONDataHolder> m_dataHolder;
    bool m_initialized = false;
};

} // namespace drift
