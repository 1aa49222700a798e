/*
 * Keeps preferences in a map whose values carry their own kind. Reads go through Find and then ask
 * the variant for the wanted kind; writes go through Set, which replaces value and kind together.
 * The map compares keys transparently, so a string_view is looked up without building a string.
 */
#include "engine/platform/MemoryPreferenceStorage.h"

namespace engine {

// Nothing is converted: with the int 3 stored, Get<float>(key, 1.0f) finds no float in the variant
// and returns 1.0f.
template <class T> T MemoryPreferenceStorage::Get(std::string_view key, T defaultValue) const {
    const PreferenceValue* v = Find(key);
    if (!v) return defaultValue;
    const T* typed = std::get_if<T>(v);
    return typed ? *typed : defaultValue;
}

// The pointer refers into the map, so it must not be kept past a delete of the key or DeleteAll.
const PreferenceValue* MemoryPreferenceStorage::Find(std::string_view key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

void MemoryPreferenceStorage::Set(std::string_view key, PreferenceValue value) {
    auto it = m_values.find(key);
    if (it == m_values.end())
        m_values.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
}

bool MemoryPreferenceStorage::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

std::string MemoryPreferenceStorage::GetString(std::string_view key, std::string_view defaultValue) const {
    const PreferenceValue* v = Find(key);
    const std::string* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(defaultValue);
}

void MemoryPreferenceStorage::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

int MemoryPreferenceStorage::GetInt(std::string_view key, int defaultValue) const {
    return Get<int>(key, defaultValue);
}

void MemoryPreferenceStorage::SetInt(std::string_view key, int value) {
    Set(key, value);
}

float MemoryPreferenceStorage::GetFloat(std::string_view key, float defaultValue) const {
    return Get<float>(key, defaultValue);
}

void MemoryPreferenceStorage::SetFloat(std::string_view key, float value) {
    Set(key, value);
}

void MemoryPreferenceStorage::DeleteKey(std::string_view key) {
    // Erasing through the iterator reuses the string_view lookup; an absent key is simply left
    // alone.
    auto it = m_values.find(key);
    if (it != m_values.end()) m_values.erase(it);
}

void MemoryPreferenceStorage::DeleteAll() {
    m_values.clear();
}

} // namespace engine
