/*
 * Turns a track record into JSON text, derives a short fingerprint from that text, and reads the
 * text back under size and range limits. Writing goes through RecordWriter, which appends straight
 * to one string and tracks only whether a comma is due. Reading parses into a JSON document, fills
 * a temporary record, checks its bounds and then hands it to the caller. The two directions are
 * separate code, so the keys spelled out in the writer and the field lists of the record macros
 * have to stay in step.
 */
#include "game/race/GeneratedTrackData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/DataLimits.h"
#include "engine/core/Error.h"
#include "game/design_data/DesignRecords.h"
#include "game/design_data/JsonFieldReader.h"
#include "game/util/JsonFloat.h"

namespace drift {

namespace {

// The record is written straight into its text, each value as the JSON library writes it (so the
// text stays what it always was): building a document of every roadside position first cost the
// frame that stores a new track as much again.
class RecordWriter {
public:
    // The key goes out unescaped, so it must hold no quotes, backslashes or control characters.
    void Key(const char* key) {
        Separate();
        m_out += '"';
        m_out += key;
        m_out += "\":";
        m_first = true; // the value follows without a comma
    }
    // dump() adds the quotes and escapes for strings, and throws on text that is not valid UTF-8.
    void Value(const nlohmann::json& scalar) {
        Separate();
        m_out += scalar.dump();
    }
    void Float(float value) { Value(ShortestFloatForJson(value)); }
    void Open(char bracket) {
        Separate();
        m_out += bracket;
        m_first = true;
    }
    // Clearing m_first even after an empty container makes the next sibling start with a comma:
    // Open, Close, Key("b") gives [],"b":.
    void Close(char bracket) {
        m_out += bracket;
        m_first = false;
    }
    std::string Take() { return std::move(m_out); }

private:
    // Three floats in an array show the flag at work: Open sets it, the first value clears it and
    // gets no comma, the next two each get one.
    void Separate() {
        if (!m_first) m_out += ',';
        m_first = false;
    }
    std::string m_out;
    bool m_first = true;
};

// Positions and rotations are written as two independent arrays, so a group whose arrays differ in
// length keeps that difference in the text.
void Write(RecordWriter& w, const std::vector<TrackObjectsInstances>& list) {
    w.Open('[');
    for (const auto& e : list) {
        w.Open('{');
        w.Key("prefabId");
        w.Value(e.prefabId);
        w.Key("positions");
        w.Open('[');
        for (const auto& p : e.positions) {
            w.Open('{');
            w.Key("x");
            w.Float(p.x);
            w.Key("y");
            w.Float(p.y);
            w.Key("z");
            w.Float(p.z);
            w.Close('}');
        }
        w.Close(']');
        w.Key("yRotations");
        w.Open('[');
        for (float y : e.yRotations) w.Float(y);
        w.Close(']');
        w.Close('}');
    }
    w.Close(']');
}

} // namespace

std::string GeneratedTrackData::TrackPartDataHolder::GetPrefPathById() const {
    return TrackPartMeta::GetPrefabPathById(trackPartId);
}

// The order of the keys is part of the result: RoadHash runs over this text, so moving, renaming
// or adding a field changes the hash of every record.
std::string ToJsonText(const GeneratedTrackData& r) {
    RecordWriter w;
    w.Open('{');
    w.Key("trackLength");
    w.Float(r.trackLength);
    w.Key("trackNum");
    w.Value(r.trackNum);
    w.Key("trackSettingsId");
    w.Value(r.trackSettingsId);
    w.Key("botSettingsId");
    w.Value(r.botSettingsId);
    w.Key("gameMode");
    w.Value(static_cast<int>(r.gameMode));
    w.Key("generatedTrack");
    w.Open('[');
    for (const auto& part : r.generatedTrack) {
        w.Open('{');
        w.Key("trackPartId");
        w.Value(part.trackPartId);
        w.Key("xMirrored");
        w.Value(part.xMirrored);
        w.Key("finishDecoration");
        w.Value(part.finishDecoration);
        w.Close('}');
    }
    w.Close(']');
    w.Key("decorPositions");
    Write(w, r.decorPositions);
    w.Key("objectsPositions");
    Write(w, r.objectsPositions);
    w.Key("ambientPresetId");
    w.Value(r.ambientPresetId);
    w.Key("generationSeed");
    w.Value(r.generationSeed);
    w.Close('}');
    return w.Take();
}

// Covers the whole record, so two identical roads with different trackNum or generationSeed hash
// differently. Bytes are taken as unsigned char because a negative char would sign-extend and flip
// the upper bits of h. The result is 16 zero-padded hex digits, plus the terminator in the buffer.
std::string RoadHash(const GeneratedTrackData& record) {
    std::uint64_t h = 14695981039346656037ull; // FNV-1a: the same on every build and platform
    for (unsigned char c : ToJsonText(record)) h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

// These names match the keys ToJsonText writes by hand; a new field needs an entry in both places.
DRIFT_JSON_RECORD(TrackObjectsInstances, prefabId, positions, yRotations)

DRIFT_JSON_RECORD(GeneratedTrackData::TrackPartDataHolder, trackPartId, xMirrored, finishDecoration)

DRIFT_JSON_RECORD(GeneratedTrackData, trackLength, trackNum, trackSettingsId, botSettingsId, gameMode,
                  generatedTrack, decorPositions, objectsPositions, ambientPresetId, generationSeed)

namespace {
[[noreturn]] void OverBounds(const std::string& what) {
    throw engine::Error("currentTrackGeneratedData is over its bounds: " + what);
}

// A string exactly at the limit passes; size() counts bytes, so non-ASCII text reaches it sooner.
void CheckString(const std::string& s, const char* key) {
    if (s.size() > engine::limits::MAX_RECORD_STRING)
        OverBounds(std::string(key) + " is " + std::to_string(s.size()) + " characters long");
}

void CheckBounds(const GeneratedTrackData& r) {
    using namespace engine::limits;
    // NaN compares false with everything, so without isfinite it would slip past both range tests.
    if (!std::isfinite(r.trackLength) || r.trackLength < 0 || r.trackLength > MAX_TRACK_COORDINATE)
        OverBounds("trackLength " + std::to_string(r.trackLength));
    CheckString(r.trackSettingsId, "trackSettingsId");
    CheckString(r.botSettingsId, "botSettingsId");
    CheckString(r.ambientPresetId, "ambientPresetId");
    if (r.generatedTrack.size() > MAX_TRACK_PIECES)
        OverBounds("generatedTrack has " + std::to_string(r.generatedTrack.size()) + " pieces");
    for (const auto& p : r.generatedTrack) CheckString(p.trackPartId, "trackPartId");
    // Decorations and objects share one budget for groups and one for positions.
    std::size_t groups = r.decorPositions.size() + r.objectsPositions.size(), positions = 0;
    if (groups > MAX_TRACK_OBJECT_GROUPS) OverBounds(std::to_string(groups) + " object groups");
    for (const auto* list : {&r.decorPositions, &r.objectsPositions})
        for (const auto& g : *list) {
            CheckString(g.prefabId, "prefabId");
            // Counts the longer array, so 5 positions with 8 rotations add 8 and neither array can
            // grow uncounted.
            positions += std::max(g.positions.size(), g.yRotations.size());
            // The test is a negated "within range" so that a NaN coordinate is rejected too.
            for (const auto& v : g.positions)
                if (!(std::abs(v.x) <= MAX_TRACK_COORDINATE && std::abs(v.y) <= MAX_TRACK_COORDINATE &&
                      std::abs(v.z) <= MAX_TRACK_COORDINATE))
                    OverBounds("a position of " + g.prefabId + " is out of range");
        }
    if (positions > MAX_TRACK_POSITIONS) OverBounds(std::to_string(positions) + " object positions");
}
} // namespace

// Throws engine::Error on oversized, malformed or out-of-bounds text, and `record` then keeps its
// former content because it is assigned last.
void FromJsonText(std::string_view text, GeneratedTrackData& record) {
    // Checked before parsing, so an oversized text never costs the memory of a JSON document.
    if (text.size() > engine::limits::MAX_TRACK_RECORD_BYTES)
        OverBounds(std::to_string(text.size()) + " bytes");
    nlohmann::json j;
    JsonTextError error;
    if (!ParseJsonText(text, j, error)) throw engine::Error("currentTrackGeneratedData: " + error.message);
    if (!j.is_object())
        throw engine::Error(std::string("currentTrackGeneratedData: expected an object, found ") + j.type_name());
    GeneratedTrackData read;
    JsonFieldReader reader("currentTrackGeneratedData");
    ReadJsonRecord(j, read, reader, "");
    CheckBounds(read);
    record = std::move(read);
}

} // namespace drift
