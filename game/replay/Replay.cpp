/*
 * Packs a replay into a compact, checksummed byte string and reads it back, with a JSON form
 * beside it. Encode and Decode are mirror images: the bytes carry no field names, so both must
 * handle the same fields in the same order. Writer and Reader supply the number formats, and
 * Reader gathers failures in one flag that Decode tests at the end. FromJson does no range checks
 * of its own on most fields; it encodes what it read and passes that through Decode.
 */
#include "game/replay/Replay.h"

#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

namespace drift {

namespace {

// FNV-1a. Passing an earlier result as `h` continues that hash, so two calls in a chain equal one
// call over the joined text.
std::uint64_t Fnv64(const std::string& bytes, std::uint64_t h = 14695981039346656037ull) {
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The 32-bit form of the same hash, used as the checksum at the end of the file. It reveals
// accidental changes and proves nothing about who wrote the bytes.
std::uint32_t Fnv32(const char* data, std::size_t n) {
    std::uint32_t h = 2166136261u;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * 16777619u;
    return h;
}

class Writer {
public:
    void Byte(unsigned v) { out.push_back(static_cast<char>(v & 0xff)); }
    // Writes the low byte first whatever the machine's own byte order: 0x0102 in two bytes becomes
    // 02 01.
    void Fixed(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) Byte(unsigned(v >> (8 * i)));
    }
    // Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes AC
    // 02. Values under 128 take one byte.
    void Var(std::uint64_t v) {
        while (v >= 0x80) {
            Byte(unsigned(v & 0x7f) | 0x80);
            v >>= 7;
        }
        Byte(unsigned(v));
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3. Var alone would spend ten bytes on -1.
    void Signed(std::int64_t v) { Var((std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63)); }
    // Copies the bits rather than rounding to text, so a clock value comes back exactly as it was.
    void F64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        Fixed(bits, 8);
    }
    void F32(float v) {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        Fixed(bits, 4);
    }
    std::string out;
};

// Every read is bounds-checked; the first failure sticks and every later read gives zero.
class Reader {
public:
    // `end` may lie before the end of the string: Decode stops its main reader at the checksum, so
    // no field can run into it.
    Reader(const std::string& b, std::size_t end) : bytes(b), size(end) {}
    unsigned Byte() {
        if (pos >= size) return failed = true, 0;
        return static_cast<unsigned char>(bytes[pos++]);
    }
    std::uint64_t Fixed(int n) {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= std::uint64_t(Byte()) << (8 * i);
        return v;
    }
    std::uint64_t Var() {
        std::uint64_t v = 0;
        // Ten bytes are enough for 64 bits. A tenth byte that still asks for more is a failure,
        // which also bounds the loop on bad input.
        for (int shift = 0; shift < 64; shift += 7) {
            unsigned b = Byte();
            v |= std::uint64_t(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        failed = true;
        return 0;
    }
    // Undoes the folding of Writer::Signed: 3 gives 1 ^ -1 = -2.
    std::int64_t Signed() {
        std::uint64_t v = Var();
        return std::int64_t(v >> 1) ^ -std::int64_t(v & 1);
    }
    // A count that must fit what is left of the file (each item takes at least a byte).
    std::size_t Count(std::size_t perItem = 1) {
        std::uint64_t n = Var();
        // The limit is checked before a caller loops or allocates by the count. The inner min
        // keeps the subtraction from wrapping below zero.
        if (n > (size - std::min(pos, size)) / perItem) failed = true, n = 0;
        return std::size_t(n);
    }
    int Int(int lo, int hi) {
        // The upper bound is compared unsigned, so a huge value cannot turn into a small int
        // first. The zero returned on failure may itself lie outside lo..hi, so callers must look
        // at `failed` before relying on the result.
        std::uint64_t v = Var();
        if (v > std::uint64_t(hi) || std::int64_t(v) < lo) failed = true;
        return failed ? 0 : int(v);
    }
    double F64() {
        std::uint64_t bits = Fixed(8);
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    float F32() {
        auto bits = std::uint32_t(Fixed(4));
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    // Held by reference, so the string has to outlive the reader.
    const std::string& bytes;
    std::size_t size;
    std::size_t pos = 0;
    bool failed = false;
};

constexpr char MAGIC[4] = {'D', 'R', 'R', 'P'};
constexpr long MAX_FRAMES = 60L * 60 * 30; // half an hour of frames at 60 a second
constexpr std::uint64_t MAX_SEED = 0xffffffffu;

// ReadClock must take these fields in the same order and widths. Any change here needs the same
// change there and a new format version, or files already written are misread.
void WriteClock(Writer& w, const engine::Time::State& c) {
    w.F64(c.gameTime);
    w.F64(c.realTime);
    w.F64(c.fixedTime);
    w.F64(c.fixedAccumulator);
    w.Var(std::uint64_t(std::max(0L, c.frameCount)));
    w.F32(c.deltaTime);
    w.F32(c.unscaledDelta);
    w.F32(c.timeScale);
    w.F32(c.fixedDelta);
    w.F64(c.unscaledDeltaExact);
    w.Byte(c.inFixedStep ? 1 : 0);
}

engine::Time::State ReadClock(Reader& r) {
    engine::Time::State c;
    c.gameTime = r.F64();
    c.realTime = r.F64();
    c.fixedTime = r.F64();
    c.fixedAccumulator = r.F64();
    c.frameCount = long(r.Var() & 0x7fffffffffffull);
    c.deltaTime = r.F32();
    c.unscaledDelta = r.F32();
    c.timeScale = r.F32();
    c.fixedDelta = r.F32();
    c.unscaledDeltaExact = r.F64();
    c.inFixedStep = r.Byte() != 0;
    return c;
}

// Floats are read as raw bits, so any pattern can arrive, including NaN and infinity. The check
// turns these away along with finite values outside the expected range.
bool ClockIsSane(const engine::Time::State& c) {
    auto ok = [](double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; };
    return ok(c.gameTime, 0, 1e9) && ok(c.realTime, 0, 1e9) && ok(c.fixedTime, 0, 1e9) &&
           ok(c.fixedAccumulator, -1, 1) && ok(c.deltaTime, 0, 1) && ok(c.unscaledDelta, 0, 1) &&
           ok(c.timeScale, 0, 100) && ok(c.fixedDelta, 1e-4, 1) && ok(c.unscaledDeltaExact, 0, 1);
}

// Poses: a channel at a time, each value as its residual from a straight-on guess; a ghost's car
// moves smoothly, so most residuals are a byte and level roads give long runs of zeros.
constexpr std::int64_t MAX_POSE_VALUE = 0x7fffffff;

// Continues the line through the two samples before: after 100 and 110 it gives 120, so an actual
// 121 costs only a residual of 1. The 64-bit arithmetic leaves room for doubling a large 32-bit
// value. Writer and reader share this function because both must make identical guesses.
std::int64_t Guess(const std::vector<Replay::Pose>& poses, std::size_t i, int channel) {
    if (i == 0) return 0;
    if (i == 1) return poses[0][channel];
    return 2 * std::int64_t(poses[i - 1][channel]) - poses[i - 2][channel];
}

// The lowest bit of each token tells its kind. Set, it is a run of zero residuals with length
// minus one above it: three zeros become 2 << 1 | 1 = 5. Clear, the rest is a zigzag residual: -1
// folds to 1 and is written as 2.
void WritePoses(Writer& w, const Replay& r) {
    w.Var(std::uint64_t(std::max(0, r.poseIntervalMs)));
    w.Var(r.poses.size());
    for (int c = 0; c < 6; ++c) {
        std::uint64_t zeros = 0;
        for (std::size_t i = 0; i < r.poses.size(); ++i) {
            std::int64_t d = r.poses[i][c] - Guess(r.poses, i, c);
            if (d == 0) {
                ++zeros;
                continue;
            }
            if (zeros) w.Var((zeros - 1) << 1 | 1);
            zeros = 0;
            w.Var(((std::uint64_t(d) << 1) ^ std::uint64_t(d >> 63)) << 1);
        }
        // A run still open at the end of a channel is written here, so runs never cross into the
        // next channel.
        if (zeros) w.Var((zeros - 1) << 1 | 1);
    }
}

void ReadPoses(Reader& rd, Replay& r) {
    r.poseIntervalMs = rd.Int(0, 1000);
    std::uint64_t count = rd.Var();
    // The count is limited before memory is taken for it, since a short run token can stand for
    // many samples and the file's size says little. Poses less than 10 ms apart are refused; with
    // no poses the interval may be zero.
    if (count > ReplayCodec::MAX_POSES || (count > 0 && r.poseIntervalMs < 10)) {
        rd.failed = true;
        return;
    }
    r.poses.assign(std::size_t(count), Replay::Pose{});
    for (int c = 0; c < 6 && !rd.failed; ++c) {
        for (std::size_t i = 0; i < r.poses.size() && !rd.failed;) {
            std::uint64_t token = rd.Var();
            std::uint64_t zeros = (token & 1) ? (token >> 1) + 1 : 0;
            std::uint64_t zig = token >> 1;
            std::int64_t d = (token & 1) ? 0 : std::int64_t(zig >> 1) ^ -std::int64_t(zig & 1);
            // A run may fill what is left of its channel but not pass its end.
            if ((token & 1) && zeros > r.poses.size() - i) rd.failed = true;
            for (std::uint64_t n = (token & 1) ? zeros : 1; n > 0 && !rd.failed; --n, ++i) {
                // The guess is made anew for every sample, so a run of zeros carries the motion on
                // in a straight line rather than repeating one value: 100, 110 and two zeros give
                // 120, 130.
                std::int64_t v = Guess(r.poses, i, c) + d;
                if (v > MAX_POSE_VALUE || v < -MAX_POSE_VALUE) rd.failed = true;
                else r.poses[i][c] = std::int32_t(v);
            }
        }
    }
    if (rd.failed) r.poses.clear();
}

// FromJson compares against these same words, so a name changed here must change there too.
const char* EventName(Replay::EventKind k) {
    switch (k) {
    case Replay::EventKind::PressLeft: return "press-left";
    case Replay::EventKind::PressRight: return "press-right";
    case Replay::EventKind::Release: return "release";
    case Replay::EventKind::PauseToggle: return "pause";
    }
    return "?";
}

} // namespace

// Both the revision number and the design document feed the id, so a change to either gives a
// different one.
std::uint64_t ReplayCodec::SimulationId(const std::string& designDocument) {
    std::string revision = "drift-sim-" + std::to_string(SIMULATION_REVISION) + ":";
    return Fnv64(designDocument, Fnv64(revision));
}

std::string ReplayCodec::Encode(const Replay& r) {
    Writer w;
    w.out.append(MAGIC, 4);
    w.Byte(unsigned(r.version));
    w.Fixed(r.simulationId, 8);
    w.Var(r.sessionSeed);
    // Var takes unsigned numbers, so a negative field is written as zero instead of a huge value.
    // A track number of -1 becomes 0, which Decode then refuses because it wants at least 1.
    w.Var(std::uint64_t(std::max(0, r.trackNum)));
    w.Var(std::uint64_t(std::max(0, r.gameMode)));
    w.Var(std::uint64_t(std::max(0, r.dailyDay)));
    w.Var(r.roadSeed);
    w.Var(std::uint64_t(std::max(0, r.carId)));
    w.Var(std::uint64_t(std::max(0, r.colorId)));
    w.Var(r.upgrades.size());
    for (const auto& u : r.upgrades) {
        w.Var(std::uint64_t(std::max(0, u.type)));
        w.Var(std::uint64_t(std::max(0, u.level)));
    }
    w.Fixed(r.roadHash, 8);
    w.Var(r.loadSeed);
    w.Var(r.raceSeed);
    w.Byte(r.firstPressRight ? 1 : 0);
    WriteClock(w, r.clock);

    // Equal frame times in a row become one entry: the folded difference from the previous value,
    // shifted up, with the lowest bit marking a run. Three frames of 1000 at the start give 2000
    // << 1 | 1 = 4001, then 3 - 2 = 1 for the length. A run is at least two long, hence the minus
    // two.
    w.Var(r.deltaTicks.size());
    std::int64_t previous = 0;
    for (std::size_t i = 0; i < r.deltaTicks.size();) {
        std::size_t run = 1;
        while (i + run < r.deltaTicks.size() && r.deltaTicks[i + run] == r.deltaTicks[i]) ++run;
        std::int64_t d = std::int64_t(r.deltaTicks[i]) - previous;
        std::uint64_t zig = (std::uint64_t(d) << 1) ^ std::uint64_t(d >> 63);
        w.Var(zig << 1 | (run > 1 ? 1 : 0));
        if (run > 1) w.Var(run - 2);
        previous = r.deltaTicks[i];
        i += run;
    }
    w.Var(r.events.size());
    long at = 0;
    for (const auto& e : r.events) {
        // The gap since the last event sits above two bits of kind, so the format has room for
        // four kinds. Events must be in frame order: an earlier frame would be stored with a gap
        // of zero. A gap of 5 with kind value 2 gives 22.
        w.Var(std::uint64_t(std::max(0L, e.frame - at)) << 2 | std::uint64_t(e.kind));
        at = e.frame;
    }
    const RaceOutcome& o = r.outcome;
    w.Var(std::uint64_t(std::max(0, o.stars)));
    w.Signed(o.score);
    w.Signed(o.target);
    w.Var(std::uint64_t(std::max(0, o.place)));
    w.Var(std::uint64_t(std::max(0, o.hp)));
    w.Var(std::uint64_t(std::max(0, o.gems)));
    for (int t : {o.closeCall, o.nearMiss, o.ball, o.zombie}) w.Var(std::uint64_t(std::max(0, t)));
    w.Var(std::uint64_t(std::max(0L, o.hundredths)));
    w.Byte(o.finished ? 1 : 0);
    w.Var(std::uint64_t(std::max(0L, o.endFrame)));
    w.Fixed(o.trace, 8);
    if (r.version >= 2) WritePoses(w, r);
    // Must come last, since it covers every byte before it, the magic and version included.
    w.Fixed(Fnv32(w.out.data(), w.out.size()), 4);
    return w.out;
}

std::optional<Replay> ReplayCodec::Decode(const std::string& bytes, std::string& error) {
    if (bytes.size() > MAX_BYTES) return error = "the replay is larger than " + std::to_string(MAX_BYTES) + " bytes", std::nullopt;
    // The length test comes first so that the comparison and the subtraction of the four checksum
    // bytes stay within the string.
    if (bytes.size() < 4 + 1 + 8 + 4 || std::memcmp(bytes.data(), MAGIC, 4) != 0)
        return error = "not a replay file", std::nullopt;
    const std::size_t body = bytes.size() - 4;
    Reader tail(bytes, bytes.size());
    tail.pos = body;
    if (std::uint32_t(tail.Fixed(4)) != Fnv32(bytes.data(), body))
        return error = "the replay is damaged or cut short (its checksum does not match)", std::nullopt;
    Reader rd(bytes, body);
    rd.pos = 4;
    Replay r;
    r.version = int(rd.Byte());
    // Tested before further fields are read, because the version decides the layout: poses exist
    // only from version 2 on.
    if (r.version < FIRST_READABLE_VERSION || r.version > VERSION)
        return error = "the replay has format version " + std::to_string(r.version) + "; this build reads versions " +
                       std::to_string(FIRST_READABLE_VERSION) + " to " + std::to_string(VERSION),
               std::nullopt;
    r.simulationId = rd.Fixed(8);
    r.sessionSeed = unsigned(rd.Var() & MAX_SEED);
    r.trackNum = rd.Int(1, 100000);
    r.gameMode = rd.Int(0, 15);
    r.dailyDay = rd.Int(0, 10000000);
    r.roadSeed = unsigned(rd.Var() & MAX_SEED);
    r.carId = rd.Int(0, 1000000);
    r.colorId = rd.Int(0, 1000000);
    // An upgrade takes at least two bytes, one for its type and one for its level, which lets
    // Count reject impossible numbers early.
    std::size_t upgrades = rd.Count(2);
    if (upgrades > 16) rd.failed = true;
    for (std::size_t i = 0; i < upgrades && !rd.failed; ++i) {
        Replay::Upgrade u;
        u.type = rd.Int(0, 2);
        u.level = rd.Int(0, 1000);
        r.upgrades.push_back(u);
    }
    r.roadHash = rd.Fixed(8);
    r.loadSeed = unsigned(rd.Var() & MAX_SEED);
    r.raceSeed = unsigned(rd.Var() & MAX_SEED);
    r.firstPressRight = rd.Byte() != 0;
    r.clock = ReadClock(rd);

    std::uint64_t frames = rd.Var();
    // Count would not fit here: one run can describe thousands of frames in a few bytes. The fixed
    // limit of 108000 frames bounds the memory instead.
    if (frames > std::uint64_t(MAX_FRAMES)) rd.failed = true;
    std::int64_t previous = 0;
    while (!rd.failed && r.deltaTicks.size() < frames) {
        std::uint64_t head = rd.Var();
        std::uint64_t zig = head >> 1;
        std::int64_t ticks = previous + (std::int64_t(zig >> 1) ^ -std::int64_t(zig & 1));
        // The exact reverse of Encode: 4001 followed by 1 gives a difference of 1000 and a run of
        // 1 + 2 = 3. A run longer than the frames still expected fails before anything is
        // inserted.
        std::uint64_t run = (head & 1) ? rd.Var() + 2 : 1;
        // A frame of 0.1 ms to 0.1 s, as the loop hands them.
        if (ticks < 6 || ticks > 6000 || run > frames - r.deltaTicks.size()) {
            rd.failed = true;
            break;
        }
        r.deltaTicks.insert(r.deltaTicks.end(), std::size_t(run), std::uint32_t(ticks));
        previous = ticks;
    }
    std::size_t events = rd.Count();
    long at = 0;
    for (std::size_t i = 0; i < events && !rd.failed; ++i) {
        std::uint64_t v = rd.Var();
        // Each gap is capped before it is added, so the sum cannot overflow; a frame past the end
        // of the race then fails the next test.
        at += long(std::min<std::uint64_t>(v >> 2, std::uint64_t(MAX_FRAMES)));
        if (at > long(frames)) rd.failed = true;
        r.events.push_back({at, Replay::EventKind(int(v & 3))});
    }
    RaceOutcome& o = r.outcome;
    o.stars = rd.Int(0, 3);
    o.score = long(rd.Signed());
    o.target = long(rd.Signed());
    o.place = rd.Int(0, 1000);
    o.hp = rd.Int(0, 1000000);
    o.gems = rd.Int(0, 1000000);
    for (int* t : {&o.closeCall, &o.nearMiss, &o.ball, &o.zombie}) *t = rd.Int(0, 1000000);
    o.hundredths = long(rd.Var() & 0xffffffffull);
    o.finished = rd.Byte() != 0;
    o.endFrame = rd.Int(0, int(frames));
    o.trace = rd.Fixed(8);
    if (r.version >= 2) ReadPoses(rd, r);
    // One test covers all the reads above. Stopping short of the checksum is an error too, so
    // leftover bytes are not silently ignored.
    if (rd.failed || rd.pos != body) return error = "the replay is damaged (a field is out of range or cut short)", std::nullopt;
    if (!ClockIsSane(r.clock)) return error = "the replay is damaged (its start clock is out of range)", std::nullopt;
    return r;
}

std::string ReplayCodec::RoadHashText(std::uint64_t hash) {
    // Sixteen digits and the terminating zero. Leading zeros are kept, which gives ParseRoadHash
    // the fixed length it insists on.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// Accepts just what RoadHashText writes: sixteen digits with lower-case letters. Capitals, a
// prefix or a shorter text give none.
std::optional<std::uint64_t> ReplayCodec::ParseRoadHash(const std::string& text) {
    if (text.size() != 16) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v << 4 | std::uint64_t(d);
    }
    return v;
}

// The ordered type keeps the keys as they are listed here. Hashes go out as hex text because a
// JSON reader that holds numbers as doubles would lose the low digits of a 64-bit value.
nlohmann::ordered_json ReplayCodec::ToJson(const Replay& r) {
    using J = nlohmann::ordered_json;
    J clock = {{"gameTime", r.clock.gameTime},           {"realTime", r.clock.realTime},
               {"fixedTime", r.clock.fixedTime},         {"fixedAccumulator", r.clock.fixedAccumulator},
               {"frameCount", r.clock.frameCount},       {"deltaTime", r.clock.deltaTime},
               {"unscaledDelta", r.clock.unscaledDelta}, {"timeScale", r.clock.timeScale},
               {"fixedDelta", r.clock.fixedDelta},       {"unscaledDeltaExact", r.clock.unscaledDeltaExact},
               {"inFixedStep", r.clock.inFixedStep}};
    // Made an array from the start, so a car without upgrades gives an empty list rather than
    // null.
    J upgrades = J::array();
    for (const auto& u : r.upgrades) upgrades.push_back({{"type", u.type}, {"level", u.level}});
    J header = {{"version", r.version},
                {"simulationId", RoadHashText(r.simulationId)},
                {"sessionSeed", r.sessionSeed},
                {"track", r.trackNum},
                {"mode", r.gameMode},
                {"dailyDay", r.dailyDay},
                {"roadSeed", r.roadSeed},
                {"road", RoadHashText(r.roadHash)},
                {"car", r.carId},
                {"color", r.colorId},
                {"upgrades", upgrades},
                {"loadSeed", r.loadSeed},
                {"raceSeed", r.raceSeed},
                {"firstPress", r.firstPressRight ? "right" : "left"},
                {"clock", clock}};
    const RaceOutcome& o = r.outcome;
    J summary = {{"stars", o.stars},
                 {"score", o.score},
                 {"target", o.target},
                 {"place", o.place},
                 {"hp", o.hp},
                 {"gems", o.gems},
                 {"tricks", {{"CloseCall", o.closeCall}, {"NearMiss", o.nearMiss}, {"Ball", o.ball}, {"Zombie", o.zombie}}},
                 {"hundredths", o.hundredths},
                 {"finished", o.finished},
                 {"endFrame", o.endFrame},
                 {"trace", RoadHashText(o.trace)}};
    J events = J::array();
    for (const auto& e : r.events) events.push_back({{"frame", e.frame}, {"kind", EventName(e.kind)}});
    J out{{"header", header}, {"summary", summary}, {"inputs", {{"deltaTicks", r.deltaTicks}, {"events", events}}}};
    if (r.version >= 2) {
        // Metres and degrees; each value is a whole number of centimetres or tenths of a degree.
        J samples = J::array();
        for (const Replay::Pose& p : r.poses)
            samples.push_back({p[0] / 100.0, p[1] / 100.0, p[2] / 100.0, p[3] / 10.0, p[4] / 10.0, p[5] / 10.0});
        out["poses"] = {{"intervalMs", r.poseIntervalMs}, {"samples", samples}};
    }
    return out;
}

// A missing key or a wrong type throws from at() or get(), and the handler at the end turns it
// into an error text, so no standard exception reaches the caller.
std::optional<Replay> ReplayCodec::FromJson(const nlohmann::json& j, std::string& error) {
    try {
        Replay r;
        const auto& h = j.at("header");
        r.version = h.at("version").get<int>();
        auto hash = [&](const nlohmann::json& v, const char* what) {
            auto parsed = ParseRoadHash(v.get<std::string>());
            if (!parsed) throw std::runtime_error(std::string(what) + " needs 16 hex digits");
            return *parsed;
        };
        r.simulationId = hash(h.at("simulationId"), "header.simulationId");
        r.sessionSeed = h.at("sessionSeed").get<unsigned>();
        r.trackNum = h.at("track").get<int>();
        r.gameMode = h.at("mode").get<int>();
        r.dailyDay = h.at("dailyDay").get<int>();
        r.roadSeed = h.at("roadSeed").get<unsigned>();
        r.roadHash = hash(h.at("road"), "header.road");
        r.carId = h.at("car").get<int>();
        r.colorId = h.at("color").get<int>();
        for (const auto& u : h.at("upgrades")) r.upgrades.push_back({u.at("type").get<int>(), u.at("level").get<int>()});
        r.loadSeed = h.at("loadSeed").get<unsigned>();
        r.raceSeed = h.at("raceSeed").get<unsigned>();
        // Any word other than "right" counts as left; unlike an event kind, it is not rejected.
        r.firstPressRight = h.at("firstPress").get<std::string>() == "right";
        const auto& c = h.at("clock");
        r.clock.gameTime = c.at("gameTime").get<double>();
        r.clock.realTime = c.at("realTime").get<double>();
        r.clock.fixedTime = c.at("fixedTime").get<double>();
        r.clock.fixedAccumulator = c.at("fixedAccumulator").get<double>();
        r.clock.frameCount = c.at("frameCount").get<long>();
        r.clock.deltaTime = c.at("deltaTime").get<float>();
        r.clock.unscaledDelta = c.at("unscaledDelta").get<float>();
        r.clock.timeScale = c.at("timeScale").get<float>();
        r.clock.fixedDelta = c.at("fixedDelta").get<float>();
        r.clock.unscaledDeltaExact = c.at("unscaledDeltaExact").get<double>();
        r.clock.inFixedStep = c.at("inFixedStep").get<bool>();
        const auto& s = j.at("summary");
        RaceOutcome& o = r.outcome;
        o.stars = s.at("stars").get<int>();
        o.score = s.at("score").get<long>();
        o.target = s.at("target").get<long>();
        o.place = s.at("place").get<int>();
        o.hp = s.at("hp").get<int>();
        o.gems = s.at("gems").get<int>();
        const auto& t = s.at("tricks");
        o.closeCall = t.at("CloseCall").get<int>();
        o.nearMiss = t.at("NearMiss").get<int>();
        o.ball = t.at("Ball").get<int>();
        o.zombie = t.at("Zombie").get<int>();
        o.hundredths = s.at("hundredths").get<long>();
        o.finished = s.at("finished").get<bool>();
        o.endFrame = s.at("endFrame").get<long>();
        o.trace = hash(s.at("trace"), "summary.trace");
        const auto& in = j.at("inputs");
        r.deltaTicks = in.at("deltaTicks").get<std::vector<std::uint32_t>>();
        for (const auto& e : in.at("events")) {
            std::string kind = e.at("kind").get<std::string>();
            Replay::Event ev{e.at("frame").get<long>(), Replay::EventKind::Release};
            if (kind == "press-left") ev.kind = Replay::EventKind::PressLeft;
            else if (kind == "press-right") ev.kind = Replay::EventKind::PressRight;
            else if (kind == "pause") ev.kind = Replay::EventKind::PauseToggle;
            else if (kind != "release") throw std::runtime_error("inputs.events: unknown kind \"" + kind + "\"");
            r.events.push_back(ev);
        }
        // Poses may be absent, as in a version 1 replay. If they are given with version 1, Encode
        // leaves them out.
        if (j.contains("poses")) {
            const auto& p = j.at("poses");
            r.poseIntervalMs = p.at("intervalMs").get<int>();
            for (const auto& sample : p.at("samples")) {
                if (sample.size() != 6) throw std::runtime_error("poses.samples: each sample has six numbers");
                Replay::Pose pose;
                for (int c = 0; c < 6; ++c) {
                    // Returns to centimetres and tenths of a degree. The rounding below absorbs
                    // the small error of decimal fractions, so 1.23 m becomes 123 again.
                    double v = sample.at(c).get<double>() * (c < 3 ? 100 : 10);
                    // Written as a negated comparison so that NaN, which fails every comparison,
                    // is refused as well. The limit keeps the cast to 32 bits in range.
                    if (!(std::abs(v) < 2e9)) throw std::runtime_error("poses.samples: a value out of range");
                    pose[c] = std::int32_t(std::llround(v));
                }
                r.poses.push_back(pose);
            }
        }
        // A packed file is checked exactly like a recorded one.
        std::string bytes = Encode(r);
        return Decode(bytes, error);
    } catch (const std::exception& e) {
        error = std::string("the replay JSON is not valid: ") + e.what();
        return std::nullopt;
    }
}

} // namespace drift
