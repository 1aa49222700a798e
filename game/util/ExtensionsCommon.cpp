/*
 * Formats text with a fallback and upper-cases UTF-8 without using the process locale.
 * TryFormatList wraps the throwing formatter and turns a failure into a log line plus the raw
 * source. ToUpperLocalized only picks a culture and hands over to ToUpper, which decodes one- and
 * two-byte sequences, maps each through UpperCase and encodes the result again.
 */
#include "game/util/ExtensionsCommon.h"

#include <exception>

#include "engine/core/Log.h"
#include "game/util/InterfaceLanguage.h"

namespace drift {

namespace {

// Only the part before the first "-" or "_" counts, so "tr-TR" and "az_AZ" both match. The
// comparison is case-sensitive.
bool IsTurkicCulture(std::string_view culture) {
    auto language = culture.substr(0, culture.find_first_of("-_"));
    return language == "tr" || language == "az";
}

// Simple (one to one) upper-case mapping; every result stays below U+0800, so it fits two UTF-8 bytes.
char32_t UpperCase(char32_t c, bool turkic) {
    if (c < 0x80) {
        if (c == U'i' && turkic) return 0x130;
        return c >= U'a' && c <= U'z' ? c - 0x20 : c;
    }
    if (c < 0x100) {
        if (c == 0xB5) return 0x39C; // micro sign -> capital mu
        // Subtracting 0x20 here would give 0xDF, another lower-case letter; the capital lies
        // outside Latin-1.
        if (c == 0xFF) return 0x178;
        // 0xF7 is the division sign, sitting among the letters.
        if (c >= 0xE0 && c != 0xF7) return c - 0x20;
        return c;
    }
    if (c < 0x180) {
        bool odd = (c & 1) != 0;
        if (c <= 0x12F) return odd ? c - 1 : c;
        if (c == 0x131) return U'I';
        if (c >= 0x132 && c <= 0x137) return odd ? c - 1 : c;
        // In this run and in 0x179-0x17E the capitals are odd, the reverse of the other runs:
        // 0x13A becomes 0x139.
        if (c >= 0x139 && c <= 0x148) return odd ? c : c - 1;
        if (c >= 0x14A && c <= 0x177) return odd ? c - 1 : c;
        if (c >= 0x179 && c <= 0x17E) return odd ? c : c - 1;
        if (c == 0x17F) return U'S';
        return c;
    }
    if (c >= 0x400 && c < 0x530) {
        bool odd = (c & 1) != 0;
        if (c >= 0x430 && c <= 0x44F) return c - 0x20;
        if (c >= 0x450 && c <= 0x45F) return c - 0x50;
        if (c >= 0x460 && c <= 0x481) return odd ? c - 1 : c;
        if (c >= 0x48A && c <= 0x4BF) return odd ? c - 1 : c;
        if (c >= 0x4C1 && c <= 0x4CE) return odd ? c : c - 1;
        if (c == 0x4CF) return 0x4C0;
        if (c >= 0x4D0) return odd ? c - 1 : c;
    }
    return c;
}

// Two bytes carry 11 bits, so c must be below 0x800.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string ExtensionsCommon::TryFormatList(std::string_view source, std::span<const FormatArg> parameters) {
    if (source.empty()) return {};
    try {
        return FormatList(source, parameters);
    } catch (...) {
        engine::Log::Error("Cant format string \"" + std::string(source) +
                           "\" whith parameters count = " + std::to_string(parameters.size()));
        return std::string(source);
    }
}

std::string ExtensionsCommon::ToUpperLocalized(std::string_view source) {
    return ToUpper(source, InterfaceLanguage::Current() == SystemLanguage::Turkish ? turkishCulture
                                                                                     : std::string_view());
}

std::string ExtensionsCommon::ToUpper(std::string_view source, std::string_view culture) {
    bool turkic = IsTurkicCulture(culture);
    std::string out;
    // The result can outgrow the source, since a Turkish i turns from one byte into two.
    out.reserve(source.size() + source.size() / 8);
    for (std::size_t i = 0; i < source.size(); ++i) {
        auto b = static_cast<unsigned char>(source[i]);
        if (b < 0x80) {
            AppendUtf8(out, UpperCase(b, turkic));
            continue;
        }
        // Every letter handled lies in the two-byte range; longer sequences and stray bytes are copied
        // byte by byte, which leaves them intact since none of their bytes is a two-byte lead.
        if (b >= 0xC2 && b <= 0xDF && i + 1 < source.size()) {
            auto next = static_cast<unsigned char>(source[i + 1]);
            if ((next & 0xC0) == 0x80) {
                // For é, the bytes C3 A9 decode to 0xE9, map to 0xC9 and go out as C3 89.
                AppendUtf8(out, UpperCase(static_cast<char32_t>(((b & 0x1F) << 6) | (next & 0x3F)), turkic));
                ++i;
                continue;
            }
        }
        out += source[i];
    }
    return out;
}

} // namespace drift
