#pragma once
// Field-by-field JSON reading for records whose member initialisers are their defaults: a missing key keeps
// the default, a key of the wrong type keeps it too and is reported with its JSON path, so one bad field
// never costs the whole record. Include this only in .cpp files (it pulls in the full nlohmann/json).
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace drift {

enum class JsonReadIssueKind { WrongType, OutOfRange, UnknownKey };

struct JsonReadIssue {
    JsonReadIssueKind kind = JsonReadIssueKind::WrongType;
    std::string path;    // "cars[2].gemsCost"; empty for the document itself
    std::string message; // what is wrong, without the path
};

// Where a text stopped being JSON. Line and column are 1-based; the column counts characters, not bytes.
struct JsonTextError {
    std::string message;
    int line = 0;
    int column = 0;
};

// Parses text strictly (no comments), within the size and nesting bounds of engine/core/DataLimits.h.
// Never throws: on any failure fills `error` with "line L, column C: ..." and returns false. Readers of
// records built on it throw only engine::Error, the one exception type that leaves the JSON layer.
bool ParseJsonText(std::string_view text, nlohmann::json& out, JsonTextError& error);

// 1-based line and column of a byte offset (0-based) in text.
void JsonTextPosition(std::string_view text, std::size_t offset, int& line, int& column);

class JsonFieldReader {
public:
    // `source` names the document in log lines ("DB/dictionaries"). Warnings go to the log unless logWarnings
    // is false; every issue is also kept in Issues().
    explicit JsonFieldReader(std::string source, bool logWarnings = true);

    // Unknown keys are ignored by the game; a validator asks for them to catch misspelt keys.
    void SetReportUnknownKeys(bool report) { reportUnknownKeys = report; }
    bool ReportsUnknownKeys() const { return reportUnknownKeys; }

    const std::vector<JsonReadIssue>& Issues() const { return issues; }

    // Reads obj[key] into out when the key is present and of the right type; otherwise out keeps its value.
    template <class T>
    void Field(const nlohmann::json& obj, std::string_view key, T& out, const std::string& parentPath) {
        auto it = obj.find(std::string(key));
        if (it == obj.end()) return;
        Value(*it, out, Child(parentPath, key));
    }

    template <class T> void Value(const nlohmann::json& v, T& out, const std::string& path);

    // Reports every key of obj that is not in `known` (when unknown keys are reported).
    void CheckKeys(const nlohmann::json& obj, std::initializer_list<std::string_view> known,
                   const std::string& path);

    void Report(JsonReadIssueKind kind, const std::string& path, std::string message);
    void ReportWrongType(const std::string& path, std::string_view expected, const nlohmann::json& found);

    static std::string Child(const std::string& path, std::string_view key);
    static std::string Element(const std::string& path, std::size_t index);

private:
    bool ReadInt(const nlohmann::json& v, std::int64_t min, std::int64_t max, std::int64_t& out,
                 const std::string& path);
    bool ReadFloat(const nlohmann::json& v, float& out, const std::string& path);

    template <class T> struct IsVector : std::false_type {};
    template <class E, class A> struct IsVector<std::vector<E, A>> : std::true_type {};

    std::string source;
    bool logWarnings;
    bool reportUnknownKeys = false;
    std::vector<JsonReadIssue> issues;
};

template <class T> void JsonFieldReader::Value(const nlohmann::json& v, T& out, const std::string& path) {
    if constexpr (std::is_same_v<T, bool>) {
        if (v.is_boolean())
            out = v.get<bool>();
        else
            ReportWrongType(path, "true or false", v);
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (v.is_string())
            out = v.get<std::string>();
        else
            ReportWrongType(path, "a string", v);
    } else if constexpr (std::is_same_v<T, float>) {
        float f;
        if (ReadFloat(v, f, path)) out = f;
    } else if constexpr (std::is_integral_v<T>) {
        std::int64_t i;
        if (ReadInt(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), i, path))
            out = static_cast<T>(i);
    } else if constexpr (std::is_enum_v<T>) {
        // Enumerations are stored as their integer value; values outside the named ones are kept, as the
        // game's own enumerations would (a validator flags them).
        using U = std::underlying_type_t<T>;
        std::int64_t i;
        if (ReadInt(v, std::numeric_limits<U>::min(), std::numeric_limits<U>::max(), i, path))
            out = static_cast<T>(static_cast<U>(i));
    } else if constexpr (std::is_same_v<T, engine::Color>) {
        if (!v.is_object()) return ReportWrongType(path, "a colour object {r, g, b, a}", v);
        Field(v, "r", out.r, path);
        Field(v, "g", out.g, path);
        Field(v, "b", out.b, path);
        Field(v, "a", out.a, path);
        CheckKeys(v, {"r", "g", "b", "a"}, path);
    } else if constexpr (std::is_same_v<T, engine::Vector2>) {
        if (!v.is_object()) return ReportWrongType(path, "a vector object {x, y}", v);
        Field(v, "x", out.x, path);
        Field(v, "y", out.y, path);
        CheckKeys(v, {"x", "y"}, path);
    } else if constexpr (std::is_same_v<T, engine::Vector3>) {
        if (!v.is_object()) return ReportWrongType(path, "a vector object {x, y, z}", v);
        Field(v, "x", out.x, path);
        Field(v, "y", out.y, path);
        Field(v, "z", out.z, path);
        CheckKeys(v, {"x", "y", "z"}, path);
    } else if constexpr (IsVector<T>::value) {
        if (!v.is_array()) return ReportWrongType(path, "a list", v);
        // A bad element becomes a default element rather than vanishing, so positions (a price's level,
        // a reward's star count) keep their meaning.
        T list;
        list.reserve(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            typename T::value_type element{};
            Value(v[i], element, Element(path, i));
            list.push_back(std::move(element));
        }
        out = std::move(list);
    } else {
        // A record: ReadJsonRecord(json, record, reader, path) is found by argument-dependent lookup.
        if (!v.is_object()) return ReportWrongType(path, "an object", v);
        ReadJsonRecord(v, out, *this, path);
    }
}

} // namespace drift

// One declaration per record: DRIFT_JSON_RECORD(CarMeta, id, prefabPath, ...) defines
// ReadJsonRecord(const nlohmann::json&, CarMeta&, JsonFieldReader&, const std::string& path), reading every
// listed member under the key of its own name. Use it in the record's namespace.
#define DRIFT_JSON_PARENS_ ()
#define DRIFT_JSON_EXPAND_(...) DRIFT_JSON_EXPAND4_(DRIFT_JSON_EXPAND4_(DRIFT_JSON_EXPAND4_(__VA_ARGS__)))
#define DRIFT_JSON_EXPAND4_(...) DRIFT_JSON_EXPAND3_(DRIFT_JSON_EXPAND3_(DRIFT_JSON_EXPAND3_(__VA_ARGS__)))
#define DRIFT_JSON_EXPAND3_(...) DRIFT_JSON_EXPAND2_(DRIFT_JSON_EXPAND2_(DRIFT_JSON_EXPAND2_(__VA_ARGS__)))
#define DRIFT_JSON_EXPAND2_(...) DRIFT_JSON_EXPAND1_(DRIFT_JSON_EXPAND1_(DRIFT_JSON_EXPAND1_(__VA_ARGS__)))
#define DRIFT_JSON_EXPAND1_(...) __VA_ARGS__
#define DRIFT_JSON_FOR_EACH_(macro, ...)                                                                     \
    __VA_OPT__(DRIFT_JSON_EXPAND_(DRIFT_JSON_FOR_EACH_STEP_(macro, __VA_ARGS__)))
#define DRIFT_JSON_FOR_EACH_STEP_(macro, first, ...)                                                         \
    macro(first) __VA_OPT__(DRIFT_JSON_FOR_EACH_AGAIN_ DRIFT_JSON_PARENS_(macro, __VA_ARGS__))
#define DRIFT_JSON_FOR_EACH_AGAIN_() DRIFT_JSON_FOR_EACH_STEP_
#define DRIFT_JSON_READ_MEMBER_(member) reader_.Field(json_, #member, record_.member, path_);
#define DRIFT_JSON_MEMBER_KEY_(member) #member,

#define DRIFT_JSON_RECORD(Type, ...)                                                                         \
    void ReadJsonRecord(const nlohmann::json& json_, Type& record_, ::drift::JsonFieldReader& reader_,       \
                        const std::string& path_) {                                                          \
        DRIFT_JSON_FOR_EACH_(DRIFT_JSON_READ_MEMBER_, __VA_ARGS__)                                           \
        if (reader_.ReportsUnknownKeys())                                                                    \
            reader_.CheckKeys(json_, {DRIFT_JSON_FOR_EACH_(DRIFT_JSON_MEMBER_KEY_, __VA_ARGS__)}, path_);    \
    }
