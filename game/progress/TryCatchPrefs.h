#pragma once
// Guarded access to the preference storage: every persisted value of the game goes through here, and
// nothing here ever throws. A record type T is stored as text through two functions found next to it:
//     std::string ToJsonText(const T&);
//     void FromJsonText(std::string_view, T&);   // throws when the text is unreadable
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace drift {

class TryCatchPrefs {
public:
    // Stores the record's JSON text under key and writes it to disk at once. A failure is logged
    // ("SaveObject error: ...") and the game goes on.
    template <class T> static void SaveObject(std::string_view key, const T& obj) {
        SaveText(key, [&obj] { return ToJsonText(obj); });
    }

    // None when the key is absent or holds an empty text, and when it cannot be read (the failure is
    // reported through ErrorReporter).
    template <class T> static std::optional<T> LoadObject(std::string_view key) {
        std::optional<T> result;
        LoadText(key, [&result](std::string_view text) {
            T record{};
            FromJsonText(text, record);
            result = std::move(record);
        });
        return result;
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

private:
    static void SaveText(std::string_view key, const std::function<std::string()>& makeText);
    // Calls parse with the stored non-empty text; anything thrown is reported and swallowed.
    static void LoadText(std::string_view key, const std::function<void(std::string_view)>& parse);
};

} // namespace drift
