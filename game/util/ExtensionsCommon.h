#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "game/util/Format.h"

namespace drift {

// Text helpers for UI code that must never fail a screen: formatting that falls back to its source,
// and upper-casing that follows the interface language.
class ExtensionsCommon {
public:
    // The culture whose upper-casing rules differ from the invariant ones (i becomes İ).
    static constexpr std::string_view turkishCulture = "tr-TR";

    // Fills the placeholders of source; when that fails, logs it and returns source unchanged.
    template <typename... Args>
    static std::string TryFormat(std::string_view source, const Args&... parameters) {
        return TryFormatList(source, MakeFormatArgs(parameters...));
    }
    template <typename... Args>
    static std::string TryFormat(const char* source, const Args&... parameters) {
        return TryFormatList(source ? std::string_view(source) : std::string_view(), MakeFormatArgs(parameters...));
    }
    static std::string TryFormatList(std::string_view source, std::span<const FormatArg> parameters);

    // Upper-cases with the Turkish rules while the interface language is Turkish, else invariantly.
    static std::string ToUpperLocalized(std::string_view source);
    // UTF-8 upper-casing of Latin (with Latin-1 and Latin Extended-A) and Cyrillic letters; other text
    // and malformed bytes pass through unchanged. A culture of the Turkic languages ("tr-TR", "az")
    // maps i to İ; any other culture, or none, uses the invariant rules.
    static std::string ToUpper(std::string_view source, std::string_view culture = {});
};

} // namespace drift
