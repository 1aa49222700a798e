#pragma once
// Guarded access to the preference storage: every persisted value of the game goes through here, and
// nothing here ever throws. A record type T is stored as text through two functions found next to it:
//     std::string ToJsonText(const T&);
//     void FromJsonText(std::string_view, T&);   // throws engine::Error when the text is unreadable
//
// Commit() is the one place where the game's writes reach the disk; a Transaction groups the writes of
// one save point (the save record and the track record) into one commit.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"

namespace drift {

class TryCatchPrefs {
public:
    // How many copies of unreadable records are kept per key ("<key>.damaged.1" ... ".N", reused in turn).
    static constexpr int MAX_DAMAGED_COPIES = 5;

    // Stores the record's JSON text under key and writes it to disk at once (at the end of the open
    // transaction, if any). A failure is logged ("SaveObject error: ...") and the game goes on.
    template <class T> static void SaveObject(std::string_view key, const T& obj) {
        SaveText(key, [&obj] { return ToJsonText(obj); });
    }

    enum class LoadResult { Absent, Read, PartlyRead, Unreadable };

    // None when the key is absent or holds an empty text, and when it cannot be read: the failure is
    // reported through ErrorReporter, the unreadable text is kept aside under a numbered key before
    // anything can overwrite it, and onDamagedRecord is raised. A record read with fields that could
    // not be (a type that reads them with FromJsonText(text, record, &issues)) is returned with those
    // fields at their defaults, and its text is kept aside the same way (PartlyRead).
    // `result`, when given, tells these cases apart.
    template <class T> static std::optional<T> LoadObject(std::string_view key, LoadResult* result = nullptr) {
        std::optional<T> record;
        LoadText(key, result, [&record](std::string_view text) {
            T read{};
            std::string issues;
            if constexpr (requires { FromJsonText(text, read, &issues); }) FromJsonText(text, read, &issues);
            else FromJsonText(text, read);
            record = std::move(read);
            return issues;
        });
        return record;
    }

    template <class T> static T LoadObjectOrCreateDefault(std::string_view key) {
        if (auto loaded = LoadObject<T>(key)) return std::move(*loaded);
        return T{};
    }

    // True only when the stored integer is 1; an absent key reads as defaultValue.
    static bool GetBool(std::string_view key, bool defaultValue);
    static int GetInt(std::string_view key, int defaultValue);
    static float GetFloat(std::string_view key, float defaultValue);
    // Stored and committed at once; a failing store is reported, never thrown.
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);

    // Writes every pending preference change to disk in one transaction and raises onCommitted when it
    // is durable. Failures are logged and the player is told once ("progress could not be saved", until
    // a commit succeeds again); the changes stay pending, so the next save point tries them again.
    static void Commit();
    // Whether the latest commit reached the disk (true before the first).
    static bool LastCommitSucceeded();
    // Commits that failed in this run.
    static int FailedCommits();
    static void ResetCommitStateForTests();

    // While one is alive, SaveObject only stages; the outermost one commits once when it ends.
    class Transaction {
    public:
        Transaction();
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
    };

    // Raised after every successful commit (main thread).
    static engine::Event<>& onCommitted();
    // Raised with the key of a stored record that could not be read (after its copy is kept).
    static engine::Event<std::string>& onDamagedRecord();

    // The key a damaged copy goes to: "<key>.damaged.<slot>", slot 1 ... MAX_DAMAGED_COPIES.
    static std::string DamagedCopyKey(std::string_view key, int slot);
    // Progress the game replaces is kept too: the text stored under key, when it differs from
    // `replacement`, goes to "<key>.replaced.<slot>" (slots as for damaged copies). Staged, so call it
    // inside the save point that stores the replacement.
    static void KeepReplacedRecord(std::string_view key, const std::string& replacement);
    static std::string ReplacedCopyKey(std::string_view key, int slot);

private:
    static void SaveText(std::string_view key, const std::function<std::string()>& makeText);
    // Calls parse with the stored non-empty text; anything thrown is reported and swallowed. parse
    // returns what it could not read (empty: everything).
    static void LoadText(std::string_view key, LoadResult* result,
                         const std::function<std::string(std::string_view)>& parse);
    static void KeepDamagedCopy(std::string_view key, const std::string& text, const std::string& reason);
    static std::string KeepCopy(std::string_view key, const std::string& text, const std::string& kind);
};

} // namespace drift
