/*
 * Loads the device settings from the preferences and passes sound volume and language changes on
 * to the mixer and the interface.
 */
#include "game/progress/SettingsManager.h"

#include "engine/audio/Audio.h"

namespace drift {

SettingsManager::SettingsManager()
    : m_soundVolume(std::make_shared<PrefsSavedDataFloat>(SOUND_VOLUME_KEY, 1.0f, nullptr, &ApplySoundVolume)),
      m_selectedLanguage(std::make_shared<PrefsSavedDataSystemLanguage>(
          SELECTED_LANGUAGE_KEY, SystemLanguage::Unknown, nullptr,
          [](SystemLanguage language) { InterfaceLanguage::Set(language); })),
      m_autoSelectLanguage(std::make_shared<PrefsSavedDataBool>(AUTO_SELECT_LANGUAGE_KEY, true)),
      m_ghostsOn(std::make_shared<PrefsSavedDataBool>(GHOSTS_ON_KEY, true)) {
    // Reading a stored value does not fire the change callback, so the initial volume has to be
    // applied by hand.
    ApplySoundVolume(m_soundVolume->GetValue());
    initialized = true;
}

void SettingsManager::ApplySoundVolume(float volume) { engine::Audio::Get().SetMasterVolume(volume); }

void SettingsManager::setSoundVolume(std::shared_ptr<PrefsSavedDataFloat> v) {
    m_soundVolume = std::move(v);
    // A null value leaves the mixer at its previous volume. Later changes reach it only through
    // the new object's own callback.
    if (m_soundVolume) ApplySoundVolume(m_soundVolume->GetValue());
}

void SettingsManager::InitIfNeed() {
    if (!initialized) initialized = true;
}

} // namespace drift
