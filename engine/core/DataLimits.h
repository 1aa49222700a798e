#pragma once
// The bounds of everything the game reads from outside its code: stored records (which anyone with the
// device can edit), templates and text resources. Each is far above what the game itself writes, so only
// damaged or hostile data meets them. One place, so a designer raising a limit finds all of them.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine::limits {

// Any JSON text: its size and how deep arrays and objects may nest.
inline constexpr std::size_t MAX_JSON_TEXT_BYTES = 8u << 20;
inline constexpr int MAX_JSON_DEPTH = 64;

// Save record (the game writes ~1 KB: a few dozen cars, three upgrades each).
inline constexpr std::size_t MAX_SAVE_RECORD_BYTES = 256u << 10;
inline constexpr std::size_t MAX_SAVE_RECORD_LIST = 1024;
inline constexpr std::size_t MAX_COLORS_PER_CAR = 256;
// Numeric ranges: money and counters stay far enough from the int range that adding a reward never
// overflows; a track number above the maximum stays at it.
inline constexpr int MAX_MONEY = 1'000'000'000;
inline constexpr int MAX_COUNTER = 1'000'000'000;
inline constexpr int MAX_TRACK_NUMBER = 1'000'000;
inline constexpr int MAX_UPGRADE_LEVEL = 1000;

// One value of the preference store (the largest the game writes is the track record, below).
inline constexpr std::size_t MAX_PREFERENCE_VALUE_BYTES = 8u << 20;
inline constexpr std::size_t MAX_PREFERENCE_KEY_BYTES = 4096;

// Generated-track record (the game writes a few dozen pieces and a few thousand positions).
inline constexpr std::size_t MAX_TRACK_RECORD_BYTES = 4u << 20;
inline constexpr std::size_t MAX_TRACK_PIECES = 2000;
inline constexpr std::size_t MAX_TRACK_OBJECT_GROUPS = 512;
inline constexpr std::size_t MAX_TRACK_POSITIONS = 50'000; // over all groups together
inline constexpr std::size_t MAX_RECORD_STRING = 256;
inline constexpr float MAX_TRACK_COORDINATE = 1.0e6f;

// Object templates: file size, nodes, nesting and the size of a procedural mesh.
inline constexpr std::size_t MAX_TEMPLATE_BYTES = 2u << 20;
inline constexpr std::size_t MAX_TEMPLATE_NODES = 10'000;
inline constexpr int MAX_TEMPLATE_DEPTH = 32;
inline constexpr int MAX_TEMPLATE_JSON_DEPTH = 2 * MAX_TEMPLATE_DEPTH + 32; // objects, their lists, mesh groups
inline constexpr std::size_t MAX_MESH_VERTICES = 400'000;
inline constexpr float MIN_MARKING_DASH = 0.05f;

// Language files and HTTP replies.
inline constexpr std::size_t MAX_LANGUAGE_FILE_BYTES = 1u << 20;
inline constexpr std::size_t MAX_CONSENT_REPLY_BYTES = 64u << 10;

// Log lines (longer ones are cut) and excerpts of refused data quoted in them.
inline constexpr std::size_t MAX_LOG_LINE = 4096;
inline constexpr std::size_t EXCERPT_LENGTH = 80;

} // namespace engine::limits

namespace engine {

// The start of a text for a log line: at most EXCERPT_LENGTH bytes, control characters as '?', an
// ellipsis when cut. Never splits a UTF-8 sequence.
inline std::string Excerpt(std::string_view text, std::size_t length = limits::EXCERPT_LENGTH) {
    std::size_t n = text.size() <= length ? text.size() : length;
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::string out(text.substr(0, n));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    if (n < text.size()) out += "...";
    return out;
}

// Offset of the first '[' or '{' nested deeper than maxDepth in a JSON text, or npos. Strings are
// skipped, so brackets inside texts do not count. Readers that walk JSON recursively check this first.
inline std::size_t JsonNestingTooDeepAt(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

} // namespace engine
