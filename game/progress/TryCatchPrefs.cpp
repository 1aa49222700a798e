/*
 * Stores and loads game records as text in the preference storage and turns failures into log
 * entries, reports and player notices. Saving goes from SaveText() to Commit(), which writes at
 * once or, inside a Transaction, leaves the write to the outermost one. Loading goes through
 * LoadText(), which copies text it cannot fully read to a numbered slot before a later save can
 * overwrite it. The transaction depth and the commit state are plain globals without locking,
 * shared by all callers.
 */
#include "game/progress/TryCatchPrefs.h"

#include "engine/core/DataLimits.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/platform/PreferenceStorage.h"
#include "game/services/ErrorReporter.h"
#include "game/util/PlayerNotices.h"

namespace drift {

namespace {
// Number of open transactions. Above zero, Commit() only sets g_commitPending, and the last
// destructor does the write.
int g_transactionDepth = 0;
bool g_commitPending = false;
bool g_lastCommitSucceeded = true;
int g_failedCommits = 0;

// Must be called from inside a catch block, because it describes the exception being handled. Its
// own failure is swallowed so that logging cannot break the save path.
void LogSaveError() {
    try {
        engine::Log::Error("SaveObject error: " + engine::CurrentExceptionMessage() + " " + engine::CurrentExceptionStack());
    } catch (...) {
    }
}

// The player hears of it once per spell of failures: the game keeps trying at every save point, and a
// notice at each would only nag.
void SaveFailed() {
    ++g_failedCommits;
    // Only the change from success to failure posts the notice: three failures in a row count 3 in
    // g_failedCommits but tell the player once. The next successful commit arms the notice again.
    if (g_lastCommitSucceeded) {
        try {
            PlayerNotices::Post(PlayerNotices::PROGRESS_NOT_SAVED);
        } catch (...) {
        }
    }
    g_lastCommitSucceeded = false;
}
} // namespace

bool TryCatchPrefs::LastCommitSucceeded() { return g_lastCommitSucceeded; }

int TryCatchPrefs::FailedCommits() { return g_failedCommits; }

void TryCatchPrefs::ResetCommitStateForTests() {
    g_lastCommitSucceeded = true;
    g_failedCommits = 0;
}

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
    // The depth drops before Commit() is called, otherwise Commit() would see an open transaction
    // and only mark itself pending again. With two nested transactions the inner one goes from 2
    // to 1 and returns; the outer one reaches 0 and writes. If nothing was staged, nothing is
    // written.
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
        // A false result is turned into an exception so that both ways of failing share the
        // handling below.
        if (!engine::PreferenceStorage::Current().Save()) throw engine::Error("the preference store did not save");
    } catch (...) {
        LogSaveError();
        SaveFailed();
        return;
    }
    if (!g_lastCommitSucceeded) engine::Log::Info("Progress saved again after failed saves");
    g_lastCommitSucceeded = true;
    // Raised after the state is updated, so a listener that asks LastCommitSucceeded() gets true.
    onCommitted().Raise();
}

void TryCatchPrefs::SaveText(std::string_view key, const std::function<std::string()>& makeText) {
    try {
        // makeText runs inside the try, so a record that cannot be turned into text counts as a
        // failed save and the text already stored under key stays.
        engine::PreferenceStorage::Current().SetString(key, makeText());
    } catch (...) {
        LogSaveError();
        SaveFailed();
        return;
    }
    Commit();
}

std::string TryCatchPrefs::DamagedCopyKey(std::string_view key, int slot) {
    return std::string(key) + ".damaged." + std::to_string(slot);
}

std::string TryCatchPrefs::ReplacedCopyKey(std::string_view key, int slot) {
    return std::string(key) + ".replaced." + std::to_string(slot);
}

// "<key>.<kind>.1" ... ".N", reused in turn, counted under "<key>.<kind>Count". Returns the key used, or
// empty when the same text is already the latest copy (read twice in a run, or on every launch).
std::string TryCatchPrefs::KeepCopy(std::string_view key, const std::string& text, const std::string& kind) {
    auto& prefs = engine::PreferenceStorage::Current();
    const std::string counterKey = std::string(key) + "." + kind + "Count";
    auto slotKey = [&](int slot) { return std::string(key) + "." + kind + "." + std::to_string(slot); };
    // A negative stored counter is treated as 0, since the remainder below would otherwise give a
    // slot below 1.
    int kept = std::max(0, prefs.GetInt(counterKey, 0));
    // The counter is the number of copies made so far, so the latest is in slot (kept - 1) % 5 +
    // 1. With kept = 5 the latest is slot 5 and the next copy goes to 5 % 5 + 1 = slot 1, over the
    // oldest.
    if (kept > 0 && prefs.GetString(slotKey((kept - 1) % MAX_DAMAGED_COPIES + 1)) == text) return {};
    std::string copyKey = slotKey(kept % MAX_DAMAGED_COPIES + 1);
    prefs.SetString(copyKey, text);
    // At the largest integer the counter falls back to 5, because adding one would overflow.
    prefs.SetInt(counterKey, kept == INT32_MAX ? MAX_DAMAGED_COPIES : kept + 1);
    return copyKey;
}

void TryCatchPrefs::KeepDamagedCopy(std::string_view key, const std::string& text, const std::string& reason) {
    try {
        std::string copyKey = KeepCopy(key, text, "damaged");
        // An empty key means this text is already the latest copy, so there is nothing new to log
        // or commit.
        if (copyKey.empty()) return;
        engine::Log::Warning("The stored record \"" + std::string(key) + "\" cannot be read (" + reason +
                             "); it is kept as \"" + copyKey + "\": " + engine::Excerpt(text));
    } catch (...) {
        ErrorReporter::ReportPrefsError();
        return;
    }
    // Durable before defaults or a new road can overwrite the original.
    Commit();
}

void TryCatchPrefs::KeepReplacedRecord(std::string_view key, const std::string& replacement) {
    try {
        auto& prefs = engine::PreferenceStorage::Current();
        if (!prefs.HasKey(key)) return;
        std::string text = prefs.GetString(key);
        // Only text that would really be lost is copied; a cloud record identical to the local one
        // uses up no slot.
        if (text.empty() || text == replacement) return;
        std::string copyKey = KeepCopy(key, text, "replaced");
        if (copyKey.empty()) return;
        engine::Log::Warning("The stored record \"" + std::string(key) + "\" is replaced; the old one is kept as \"" +
                             copyKey + "\": " + engine::Excerpt(text));
    } catch (...) {
        ErrorReporter::ReportPrefsError();
    }
    // Staged only: it reaches the disk with the record that replaces it, in the caller's commit.
}

void TryCatchPrefs::LoadText(std::string_view key, LoadResult* result,
                             const std::function<std::string(std::string_view)>& parse) {
    // Set first, so the early returns below, including a storage failure, report Absent.
    if (result) *result = LoadResult::Absent;
    std::string text;
    try {
        auto& prefs = engine::PreferenceStorage::Current();
        if (!prefs.HasKey(key)) return;
        text = prefs.GetString(key);
    } catch (...) {
        ErrorReporter::ReportPrefsError();
        return;
    }
    // An empty text counts as no record, so it is neither parsed nor kept as damaged.
    if (text.empty()) return;
    try {
        // parse has three outcomes: an empty string means fully read, a non-empty one lists the
        // lost fields, and an exception means the record is unusable.
        std::string issues = parse(text);
        if (issues.empty()) {
            if (result) *result = LoadResult::Read;
            return;
        }
        // The record is used, but what it lost is kept: the next save writes the defaults over it.
        KeepDamagedCopy(key, text, "fields that cannot be read: " + engine::Excerpt(issues, 240));
        if (result) *result = LoadResult::PartlyRead;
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
    // Reached only after parse has thrown, as the other outcomes return above. The event follows
    // the attempt to keep the copy, so a listener may store a new record under the key.
    if (result) *result = LoadResult::Unreadable;
    onDamagedRecord().Raise(std::string(key));
}

bool TryCatchPrefs::GetBool(std::string_view key, bool defaultValue) {
    // The default travels as 1 or 0, so a storage failure in GetInt() also gives defaultValue. A
    // stored 2 reads as false.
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
