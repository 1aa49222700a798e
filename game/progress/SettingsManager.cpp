#include "game/progress/SettingsManager.h"

namespace drift {

SettingsManager::SettingsManager()
    : m_soundVolume(std::make_shared<PrefsSavedDataFloat>(SOUND_VOLUME_KEY, 1.0f)),
      m_selectedLanguage(std::make_shared<PrefsSavedDataSystemLanguage>(
          SELECTED_LANGUAGE_KEY, SystemLanguage::Unknown, nullptr,
          [](SystemLanguage language) { InterfaceLanguage::Set(language); })),
      m_autoSelectLanguage(std::make_shared<PrefsSavedDataBool>(AUTO_SELECT_LANGUAGE_KEY, true)) {
    initialized = true;
}

void SettingsManager::InitIfNeed() {
    if (!initialized) initialized = true;
}

} // namespace drift
