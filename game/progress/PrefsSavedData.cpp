#include "game/progress/PrefsSavedData.h"

#include "game/progress/TryCatchPrefs.h"

namespace drift {

PrefsSavedDataFloat::PrefsSavedDataFloat(std::string prefName, float defaultValue, std::function<void()> onInit,
                                         std::function<void(float)> onChanged)
    : PrefsSavedData(std::move(prefName), defaultValue, std::move(onInit), std::move(onChanged)) {
    InitValueIfNeeded();
}

void PrefsSavedDataFloat::InitValueIfNeededInternal() { currentValue = TryCatchPrefs::GetFloat(PREF_NAME(), defaultValue); }

PrefsSavedDataBool::PrefsSavedDataBool(std::string prefName, bool defaultValue, std::function<void()> onInit,
                                       std::function<void(bool)> onChanged)
    : PrefsSavedData(std::move(prefName), defaultValue, std::move(onInit), std::move(onChanged)) {
    InitValueIfNeeded();
}

void PrefsSavedDataBool::InitValueIfNeededInternal() { currentValue = TryCatchPrefs::GetBool(PREF_NAME(), defaultValue); }

PrefsSavedDataSystemLanguage::PrefsSavedDataSystemLanguage(std::string prefName, SystemLanguage defaultValue,
                                                           std::function<void()> onInit,
                                                           std::function<void(SystemLanguage)> onChanged)
    : PrefsSavedData(std::move(prefName), defaultValue, std::move(onInit), std::move(onChanged)) {
    InitValueIfNeeded();
}

void PrefsSavedDataSystemLanguage::InitValueIfNeededInternal() {
    currentValue = static_cast<SystemLanguage>(TryCatchPrefs::GetInt(PREF_NAME(), static_cast<int>(defaultValue)));
}

} // namespace drift
