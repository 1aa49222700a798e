#pragma once
#include <memory>

#include "game/progress/PrefsSavedData.h"

namespace drift {

// Device-level settings kept directly in the preferences, outside the save record: sound volume, the
// chosen interface language and whether it is chosen automatically, and whether races show ghosts. A service of the dependency
// injector (one instance, made on first request); each value is read once, when it is made.
class SettingsManager {
public:
    static constexpr const char* SOUND_VOLUME_KEY = "soundVolume";
    static constexpr const char* SELECTED_LANGUAGE_KEY = "selectedLanguage";
    static constexpr const char* AUTO_SELECT_LANGUAGE_KEY = "autoSelectLanguage";
    static constexpr const char* GHOSTS_ON_KEY = "ghostsOn";

    SettingsManager();

    const std::shared_ptr<PrefsSavedDataFloat>& soundVolume() const { return m_soundVolume; }
    // Replacing the value (or changing it through its onValueChangedAction) sets the master volume.
    void setSoundVolume(std::shared_ptr<PrefsSavedDataFloat> v);
    const std::shared_ptr<PrefsSavedDataSystemLanguage>& selectedLanguage() const { return m_selectedLanguage; }
    void setSelectedLanguage(std::shared_ptr<PrefsSavedDataSystemLanguage> v) { m_selectedLanguage = std::move(v); }
    const std::shared_ptr<PrefsSavedDataBool>& autoSelectLanguage() const { return m_autoSelectLanguage; }
    void setAutoSelectLanguage(std::shared_ptr<PrefsSavedDataBool> v) { m_autoSelectLanguage = std::move(v); }

    // Whether a race shows the ghosts of the player's best run (and a friend's on the daily road).
    const std::shared_ptr<PrefsSavedDataBool>& ghostsOn() const { return m_ghostsOn; }

    bool initialized = false;
    void InitIfNeed();

    // The sound volume is the mixer's master volume: 0 is silence, the device stays open.
    static void ApplySoundVolume(float volume);

private:
    std::shared_ptr<PrefsSavedDataFloat> m_soundVolume;
    std::shared_ptr<PrefsSavedDataSystemLanguage> m_selectedLanguage;
    std::shared_ptr<PrefsSavedDataBool> m_autoSelectLanguage;
    std::shared_ptr<PrefsSavedDataBool> m_ghostsOn;
};

} // namespace drift
