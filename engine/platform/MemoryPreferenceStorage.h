#pragma once
#include "engine/platform/PreferenceStorage.h"

#include <functional>
#include <map>

namespace engine {

// Preferences that live only as long as the process: the default store of tests and headless runs,
// and the in-memory side of the desktop store. Save() has nothing to write and always succeeds.
class MemoryPreferenceStorage : public PreferenceStorage {
public:
    using Map = std::map<std::string, PreferenceValue, std::less<>>;

    bool HasKey(std::string_view key) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    void SetString(std::string_view key, std::string_view value) override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    void SetInt(std::string_view key, int value) override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
    void SetFloat(std::string_view key, float value) override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    bool Save() override { return true; }

    // The stored value of any kind, or null when the key is absent.
    const PreferenceValue* Find(std::string_view key) const;
    void Set(std::string_view key, PreferenceValue value);
    const Map& Values() const { return m_values; }

private:
    template <class T> T Get(std::string_view key, T defaultValue) const;

    Map m_values;
};

} // namespace engine
