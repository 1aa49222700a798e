#include "game/progress/TryCatchPrefs.h"

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/PreferenceStorage.h"
#include "game/services/ErrorReporter.h"

namespace drift {

void TryCatchPrefs::SaveText(std::string_view key, const std::function<std::string()>& makeText) {
    try {
        auto& prefs = engine::PreferenceStorage::Current();
        prefs.SetString(key, makeText());
        prefs.Save();
    } catch (...) {
        try {
            engine::Log::Error("SaveObject error: " + engine::CurrentExceptionMessage() + " " +
                               engine::CurrentExceptionStack());
        } catch (...) {
        }
    }
}

void TryCatchPrefs::LoadText(std::string_view key, const std::function<void(std::string_view)>& parse) {
    try {
        auto& prefs = engine::PreferenceStorage::Current();
        if (!prefs.HasKey(key)) return;
        std::string text = prefs.GetString(key);
        if (text.empty()) return;
        parse(text);
    } catch (...) {
        ErrorReporter::ReportPrefsError();
    }
}

bool TryCatchPrefs::GetBool(std::string_view key, bool defaultValue) {
    return GetInt(key, defaultValue ? 1 : 0) == 1;
}

int TryCatchPrefs::GetInt(std::string_view key, int defaultValue) {
    try {
        return engine::PreferenceStorage::Current().GetInt(key, defaultValue);
    } catch (...) {
        ErrorReporter::ReportPrefsError();
        return defaultValue;
    }
}

float TryCatchPrefs::GetFloat(std::string_view key, float defaultValue) {
    try {
        return engine::PreferenceStorage::Current().GetFloat(key, defaultValue);
    } catch (...) {
        ErrorReporter::ReportPrefsError();
        return defaultValue;
    }
}

void TryCatchPrefs::SetInt(std::string_view key, int value) {
    try {
        auto& prefs = engine::PreferenceStorage::Current();
        prefs.SetInt(key, value);
        prefs.Save();
    } catch (...) {
        ErrorReporter::ReportPrefsError();
    }
}

void TryCatchPrefs::SetFloat(std::string_view key, float value) {
    try {
        auto& prefs = engine::PreferenceStorage::Current();
        prefs.SetFloat(key, value);
        prefs.Save();
    } catch (...) {
        ErrorReporter::ReportPrefsError();
    }
}

} // namespace drift
