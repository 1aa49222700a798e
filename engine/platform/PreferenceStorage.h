#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

// One stored preference: exactly one of the three kinds a key can hold.
using PreferenceValue = std::variant<std::string, int, float>;

// The device's key-value preferences (string, integer and float values by key), as a phone keeps them.
// Sets change memory only; Save() makes every pending change durable at once, so the game decides when
// a write reaches the disk. Nothing saves implicitly: the application's quit path calls Save().
//
// Reading a key stored with another kind gives the default, as on phones. Failures of the backing
// store (a file that cannot be opened or written) throw engine::Error with a message naming the file,
// for the game's guarded wrapper to report; the values in memory stay as they were.
//
// Main thread only. Current() is the process-wide store the game reads; the application installs the
// desktop store with SetCurrent() at start-up, before anything holds the reference. Until then (and in
// tests and headless runs) it is an empty in-memory store.
class PreferenceStorage {
public:
    virtual ~PreferenceStorage() = default;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;
    // Commits all pending changes in one step and returns true once they are durable. A failure throws
    // engine::Error and keeps the changes pending, so a later Save() retries them.
    virtual bool Save() = 0;
    // True when the store had to start empty because its file was damaged (the file is kept aside).
    virtual bool StartedFromDamagedFile() const { return false; }

    static PreferenceStorage& Current();
    // Replaces the process-wide store (the old one is destroyed without saving); null installs a fresh
    // in-memory store.
    static void SetCurrent(std::unique_ptr<PreferenceStorage> storage);
};

} // namespace engine
