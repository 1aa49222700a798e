/*
 * Connects the typed preference values to TryCatchPrefs, with booleans and languages kept as
 * integers. The base class decides when to read, write and notify; the overrides here only do the
 * storage access.
 */
#include "game/progress/PrefsSavedData.h"

#include "game/progress/TryCatchPrefs.h"

namespace drift {

PrefsSavedDataFloat::PrefsSavedDataFloat(std::string prefName, float defaultValue, std::function<void()> onInit,
                                         std::function<void(float)> onChanged)
    : PrefsSavedData(std::move(prefName), defaultValue, std::move(onInit), std::move(onChanged)) {
    // Reads the storage during construction, so a given onInit runs before the owner holds the new
    // object.
    InitValueIfNeeded();
}

// An absent key or a failing storage gives defaultValue, and nothing is written back: the key is
// first written when SetValue gets a different value.
void PrefsSavedDataFloat::InitValueIfNeededInternal() { currentValue = TryCatchPrefs::GetFloat(PREF_NAME(), defaultValue); }

void PrefsSavedDataFloat::WriteValue() { TryCatchPrefs::SetFloat(PREF_NAME(), currentValue); }

PrefsSavedDataBool::PrefsSavedDataBool(std::string prefName, bool defaultValue, std::function<void()> onInit,
                                       std::function<void(bool)> onChanged)
    : PrefsSavedData(std::move(prefName), defaultValue, std::move(onInit), std::move(onChanged)) {
    InitValueIfNeeded();
}

void PrefsSavedDataBool::InitValueIfNeededInternal() { currentValue = TryCatchPrefs::GetBool(PREF_NAME(), defaultValue); }

// GetBool reads 1 as true, anything else as false.
void PrefsSavedDataBool::WriteValue() { TryCatchPrefs::SetInt(PREF_NAME(), currentValue ? 1 : 0); }

PrefsSavedDataSystemLanguage::PrefsSavedDataSystemLanguage(std::string prefName, SystemLanguage defaultValue,
                                                           std::function<void()> onInit,
                                                           std::function<void(SystemLanguage)> onChanged)
    : PrefsSavedData(std::move(prefName), defaultValue, std::move(onInit), std::move(onChanged)) {
    InitValueIfNeeded();
}

void PrefsSavedDataSystemLanguage::InitValueIfNeededInternal() {
    currentValue = static_cast<SystemLanguage>(TryCatchPrefs::GetInt(PREF_NAME(), static_cast<int>(defaultValue)));
}

// The enum's numbers are the stored format, so renumbering SystemLanguage would change the meaning
// of choices already saved.
void PrefsSavedDataSystemLanguage::WriteValue() { TryCatchPrefs::SetInt(PREF_NAME(), static_cast<int>(currentValue)); }

} // namespace drift
