/*
 * Stores records as text and single values as numbers, and turns storage and parsing exceptions
 * into logged or reported failures. The SaveObject and LoadObject templates pass their conversions
 * in as callbacks, so the error handling exists once, in SaveText and LoadText. Commit and
 * Transaction share two unsynchronised variables, so they belong on one thread.
 */
#include "game/progress/TryCatchPrefs.h"

#include "engine/core/DataLimits.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/PreferenceStorage.h"
#include "game/services/ErrorReporter.h"

namespace drift {

namespace {
// Counts the live transactions; g_commitPending remembers that a commit was asked for meanwhile.
// Two nested transactions around three SaveObject calls therefore end in one Save().
int g_transactionDepth = 0;
bool g_commitPending = false;
} // namespace

engine::Event<>& TryCatchPrefs::onCommitted() {
    static engine::Event<> e;
    return e;
}

engine::Event<std::string>& TryCatchPrefs::onDamagedRecord() {
    static engine::Event<std::string> e;
    return e;
}

TryCatchPrefs::Transaction::Transaction() { ++g_transactionDepth; }

TryCatchPrefs::Transaction::~Transaction() {
    // The count drops before the test, so in the outermost transaction Commit() sees 0 and writes
    // instead of deferring again.
    if (--g_transactionDepth > 0 || !g_commitPending) return;
    Commit();
}

void TryCatchPrefs::Commit() {
    if (g_transactionDepth > 0) {
        g_commitPending = true;
        return;
    }
    g_commitPending = false;
    try {
        engine::PreferenceStorage::Current().Save();
    } catch (...) {
        try {
            // Building the message can throw too, for example when memory runs out, hence the
            // inner try.
            engine::Log::Error("SaveObject error: " + engine::CurrentExceptionMessage() + " " + engine::CurrentExceptionStack());
        } catch (...) {
        }
        return;
    }
    onCommitted().Raise();
}

void TryCatchPrefs::SaveText(std::string_view key, const std::function<std::string()>& makeText) {
    try {
        // The text is made before SetString is called, so a failing conversion leaves the stored
        // record as it was.
        engine::PreferenceStorage::Current().SetString(key, makeText());
    } catch (...) {
        try {
            engine::Log::Error("SaveObject error: " + engine::CurrentExceptionMessage() + " " + engine::CurrentExceptionStack());
        } catch (...) {
        }
        return;
    }
    Commit();
}

std::string TryCatchPrefs::DamagedCopyKey(std::string_view key, int slot) {
    return std::string(key) + ".damaged." + std::to_string(slot);
}

void TryCatchPrefs::KeepDamagedCopy(std::string_view key, const std::string& text, const std::string& reason) {
    try {
        auto& prefs = engine::PreferenceStorage::Current();
        const std::string counterKey = std::string(key) + ".damagedCount";
        // Counts the copies made so far and picks the slot in turn: with 5 slots, 0 gives slot 1,
        // 4 gives slot 5 and 5 gives slot 1 again. A negative stored count would give a slot below
        // 1, so it is raised to 0. Only the newest copy is compared.
        int kept = std::max(0, prefs.GetInt(counterKey, 0));
        // The same damaged text read twice in one run (or on every launch before a save) is kept once.
        if (kept > 0 && prefs.GetString(DamagedCopyKey(key, (kept - 1) % MAX_DAMAGED_COPIES + 1)) == text) return;
        std::string copyKey = DamagedCopyKey(key, kept % MAX_DAMAGED_COPIES + 1);
        prefs.SetString(copyKey, text);
        // Adding 1 to INT32_MAX would overflow, so the count restarts at a small positive number.
        prefs.SetInt(counterKey, kept == INT32_MAX ? MAX_DAMAGED_COPIES : kept + 1);
        engine::Log::Warning("The stored record \"" + std::string(key) + "\" cannot be read (" + reason +
                             "); it is kept as \"" + copyKey + "\": " + engine::Excerpt(text));
    } catch (...) {
        ErrorReporter::ReportPrefsError();
        return;
    }
    // Durable before defaults or a new road can overwrite the original.
    Commit();
}

void TryCatchPrefs::LoadText(std::string_view key, bool* damaged,
                             const std::function<void(std::string_view)>& parse) {
    if (damaged) *damaged = false;
    std::string text;
    try {
        auto& prefs = engine::PreferenceStorage::Current();
        if (!prefs.HasKey(key)) return;
        text = prefs.GetString(key);
    } catch (...) {
        ErrorReporter::ReportPrefsError();
        return;
    }
    if (text.empty()) return;
    try {
        parse(text);
        return;
    } catch (...) {
        ErrorReporter::ReportPrefsError();
        std::string reason;
        try {
            reason = engine::CurrentExceptionMessage();
        } catch (...) {
        }
        KeepDamagedCopy(key, text, engine::Excerpt(reason, 240));
    }
    // Reached only when parse threw; an absent key, an empty text or a failing storage returns
    // earlier with the flag false.
    if (damaged) *damaged = true;
    onDamagedRecord().Raise(std::string(key));
}

bool TryCatchPrefs::GetBool(std::string_view key, bool defaultValue) {
    // The default travels as 1 or 0, so an absent key or a failing storage still gives
    // defaultValue, while a stored 2 reads as false.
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
