/*
 * Turns JSON text into a document and supplies the checked reads that fill record fields from it.
 * ParseJsonText tests the size, then the nesting, then parses, and turns a failure at any stage
 * into a message with a line and column. The header's Value template calls ReadInt and ReadFloat,
 * which write their out argument only on success, so a rejected number leaves the caller's value
 * alone. Rejections pass through Report, which adds them to the issue list and may also log them.
 */
#include "game/design_data/JsonFieldReader.h"

#include "engine/core/DataLimits.h"
#include "engine/core/Log.h"

#include <algorithm>

namespace drift {

void JsonTextPosition(std::string_view text, std::size_t offset, int& line, int& column) {
    offset = std::min(offset, text.size());
    line = 1;
    column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) { // UTF-8 continuation bytes belong to the previous character
            ++column;
        }
    }
}

namespace {
void Fill(JsonTextError& error, std::string_view text, std::size_t offset, const std::string& what) {
    // Must run first, since the message is built from the line and column it stores.
    JsonTextPosition(text, offset, error.line, error.column);
    error.message = "line " + std::to_string(error.line) + ", column " + std::to_string(error.column) + ": " + what;
}
} // namespace

bool ParseJsonText(std::string_view text, nlohmann::json& out, JsonTextError& error) {
    if (text.size() > engine::limits::MAX_JSON_TEXT_BYTES) {
        // No single character is at fault when the whole text is too long, so the position is
        // simply the start.
        error = {"the text is " + std::to_string(text.size()) + " bytes, more than the " +
                     std::to_string(engine::limits::MAX_JSON_TEXT_BYTES) + " allowed",
                 1, 1};
        return false;
    }
    if (std::size_t at = engine::JsonNestingTooDeepAt(text, engine::limits::MAX_JSON_DEPTH); at != std::string_view::npos) {
        Fill(error, text, at, "nested deeper than " + std::to_string(engine::limits::MAX_JSON_DEPTH) + " levels");
        return false;
    }
    try {
        // A parse that throws does so before the assignment, so out keeps its earlier value.
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        // `byte` is 1-based and points at the character that could not be read (size + 1 at the end).
        std::size_t offset = e.byte > 0 ? e.byte - 1 : 0;
        // nlohmann's text carries its own position prefix; keep only the reason.
        std::string what = e.what();
        std::size_t at = what.find("parse error");
        if (at != std::string::npos) {
            std::size_t colon = what.find(": ", at);
            what = colon != std::string::npos ? what.substr(colon + 2) : what.substr(at);
        }
        Fill(error, text, offset, what);
        return false;
    } catch (const std::exception& e) {
        // A number too large for a double ("number overflow parsing '1e999'"): placed at that number.
        std::string what = e.what();
        if (auto bracket = what.find("] "); what.rfind("[json.exception", 0) == 0 && bracket != std::string::npos)
            what = what.substr(bracket + 2);
        std::size_t offset = 0;
        // The quoted number is looked up in the text and its first occurrence gives the position:
        // in {"a":1e999} it starts at offset 5, reported as column 6. Without quotes the offset
        // stays 0; a number not found is placed at the end.
        if (auto q = what.find('\''); q != std::string::npos)
            if (auto q2 = what.find('\'', q + 1); q2 != std::string::npos)
                offset = std::min(text.find(what.substr(q + 1, q2 - q - 1)), text.size());
        Fill(error, text, offset, what);
        return false;
    }
}

JsonFieldReader::JsonFieldReader(std::string source_, bool logWarnings_)
    : source(std::move(source_)), logWarnings(logWarnings_) {}

std::string JsonFieldReader::Child(const std::string& path, std::string_view key) {
    // At the top level the key stands alone, with no leading dot; below it, "cars[2]" and
    // "gemsCost" give "cars[2].gemsCost".
    if (path.empty()) return std::string(key);
    std::string s = path;
    s += '.';
    s += key;
    return s;
}

std::string JsonFieldReader::Element(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

void JsonFieldReader::Report(JsonReadIssueKind kind, const std::string& path, std::string message) {
    // Unknown keys are never logged, only kept in the list, because no field falls back to its
    // default on their account.
    if (logWarnings && kind != JsonReadIssueKind::UnknownKey) {
        std::string line = source.empty() ? std::string() : source + ": ";
        line += (path.empty() ? std::string("(document)") : path) + ": " + message + "; the default is kept";
        engine::Log::Warning(line);
    }
    issues.push_back({kind, path, std::move(message)});
}

void JsonFieldReader::ReportWrongType(const std::string& path, std::string_view expected,
                                      const nlohmann::json& found) {
    Report(JsonReadIssueKind::WrongType, path,
           "expected " + std::string(expected) + ", found " + std::string(found.type_name()));
}

bool JsonFieldReader::ReadInt(const nlohmann::json& v, std::int64_t min, std::int64_t max, std::int64_t& out,
                              const std::string& path) {
    if (v.is_number_integer()) {
        // Unsigned values above the signed range come back negative through get<int64_t>.
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(max)) {
            Report(JsonReadIssueKind::OutOfRange, path, "integer " + v.dump() + " is out of range");
            return false;
        }
        std::int64_t i = v.get<std::int64_t>();
        // The bounds are those of the caller's type: for a signed 8-bit field, -200 passes the
        // unsigned test above and is rejected here.
        if (i < min || i > max) {
            Report(JsonReadIssueKind::OutOfRange, path, "integer " + v.dump() + " is out of range");
            return false;
        }
        out = i;
        return true;
    }
    if (v.is_number_float()) {
        // 3.0 is an integer written the long way; 2.5 is not.
        double d = v.get<double>();
        // The range is tested before the cast, since converting a double that the integer type
        // cannot hold is undefined. For a 32-bit field 1e10 fails here and is reported as a wrong
        // type, not as out of range.
        if (std::isfinite(d) && d == std::floor(d) && d >= static_cast<double>(min) &&
            d <= static_cast<double>(max)) {
            out = static_cast<std::int64_t>(d);
            return true;
        }
        ReportWrongType(path, "an integer", v);
        return false;
    }
    ReportWrongType(path, "an integer", v);
    return false;
}

bool JsonFieldReader::ReadFloat(const nlohmann::json& v, float& out, const std::string& path) {
    if (!v.is_number()) {
        ReportWrongType(path, "a number", v);
        return false;
    }
    // Read as a double first so that the true size is seen: 1e39 is a valid double but exceeds the
    // largest float, about 3.4e38. Whole numbers are accepted as well.
    double d = v.get<double>();
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        Report(JsonReadIssueKind::OutOfRange, path, "number " + v.dump() + " is out of range");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

void JsonFieldReader::CheckKeys(const nlohmann::json& obj, std::initializer_list<std::string_view> known,
                                const std::string& path) {
    // Costs nothing unless a validator has switched unknown-key reporting on, which is off by
    // default.
    if (!reportUnknownKeys || !obj.is_object()) return;
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(known.begin(), known.end(), std::string_view(key)) == known.end())
            Report(JsonReadIssueKind::UnknownKey, Child(path, key), "unknown key \"" + key + "\" is ignored");
    }
}

} // namespace drift
