#pragma once
// A replay: everything the simulation needs to run one race again on the same build, and the result
// the race ended with. Recorded by ReplayRecorder, played by ReplayPlayer, read and written here.
//
// File format (version 2, little-endian; "varint" is LEB128, "zigzag" maps signed to unsigned):
//   "DRRP", u8 version, u64 simulation id (ReplayCodec::SimulationId: the design data and the
//   simulation's revision; a replay of another build is refused as foreign),
//   varints: session seed, track number, game mode, daily day (days since 1970-01-01 + 1, 0 for a
//   campaign race), road seed, car id, colour id, upgrade count, then (type, level) pairs in the
//   progress's order; u64 road hash; varints: load seed, race seed; u8 first press side (1 right);
//   the clock at the start press (4 f64, varint frame count, 4 f32, f64, u8);
//   varint frame count F, then F frame deltas in ticks of 1/60000 s as runs: varint
//   (zigzag(ticks - previous) << 1 | repeated), and when repeated a varint (run length - 2);
//   varint event count, then events: varint (frames since the previous event << 2 | kind), kinds
//   press-left, press-right, release, pause-toggle (the pause state flips from that frame on);
//   the summary: varints stars, zigzag score, target, place, hp, gems, four trick counts, hundredths
//   of a second, u8 finished, varint end frame, u64 trace (a hash of the player car's path);
//   since version 2, the poses a ghost drives by: varint interval in milliseconds, varint count N,
//   then six channels one after the other (x, y, z in centimetres; Euler x, y, z in tenths of a
//   degree), each N values as residuals from a straight-on guess (0, then the first value, then
//   2 * last - one before), written zigzag << 1 | 0, a run of L zero residuals as (L - 1) << 1 | 1;
//   u32 FNV-1a of every byte before it.
// Version 1 files (no poses) are still read: they replay alike and drive no ghost.
// Race frame 0 is the frame of the start press; frame k >= 1 ran with delta k-1 of the list. An event
// at frame k is what the steering panel read in frame k.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Time.h"

namespace drift {

struct RaceOutcome {
    int stars = 0;
    long score = 0;
    long target = 0;
    int place = 0;
    int hp = 0;
    int gems = 0;
    int closeCall = 0, nearMiss = 0, ball = 0, zombie = 0;
    long hundredths = 0; // game seconds from the start press, in hundredths
    bool finished = false; // the finish (or a wreck) ended it, not leaving the race
    long endFrame = 0;     // the race frame it ended on
    std::uint64_t trace = 0;
};

struct Replay {
    // The player car every `poseIntervalMs` of race time from the start press: x, y, z in
    // centimetres, then its Euler angles in tenths of a degree, each kept within half a turn of the
    // one before (so a spin counts on past 360).
    using Pose = std::array<std::int32_t, 6>;
    enum class EventKind : int { PressLeft = 0, PressRight = 1, Release = 2, PauseToggle = 3 };
    struct Event {
        long frame = 0;
        EventKind kind = EventKind::Release;
    };
    struct Upgrade {
        int type = 0;
        int level = 0;
    };

    int version = 2; // ReplayCodec::VERSION
    std::uint64_t simulationId = 0;
    unsigned sessionSeed = 0;
    int trackNum = 1;
    int gameMode = 0;
    int dailyDay = 0;
    unsigned roadSeed = 0;
    int carId = 0;
    int colorId = 0;
    std::vector<Upgrade> upgrades;
    std::uint64_t roadHash = 0;
    unsigned loadSeed = 0;
    unsigned raceSeed = 0;
    bool firstPressRight = true;
    engine::Time::State clock;
    std::vector<std::uint32_t> deltaTicks; // frames 1..F
    std::vector<Event> events;
    RaceOutcome outcome;
    int poseIntervalMs = 0;
    std::vector<Pose> poses;
};

class ReplayCodec {
public:
    static constexpr int VERSION = 2;
    static constexpr int FIRST_READABLE_VERSION = 1;
    static constexpr int POSE_INTERVAL_MS = 100;
    // Half an hour of poses at ten a second; a longer run keeps its first half hour.
    static constexpr std::size_t MAX_POSES = 18000;
    static constexpr double TICKS_PER_SECOND = 60000;
    // Bumped by hand whenever the simulation changes what a recorded race does.
    static constexpr std::uint32_t SIMULATION_REVISION = 1;
    // Larger files (or share codes) are refused before they are read.
    static constexpr std::size_t MAX_BYTES = 256 * 1024;

    // The build's simulation id: the revision above and the design document's bytes.
    static std::uint64_t SimulationId(const std::string& designDocument);

    static std::string Encode(const Replay& replay);
    // A readable replay, or nullopt with `error` saying what is wrong (damaged, truncated, newer).
    static std::optional<Replay> Decode(const std::string& bytes, std::string& error);

    // The readable form (driftrails-tool replay show / pack).
    static nlohmann::ordered_json ToJson(const Replay& replay);
    static std::optional<Replay> FromJson(const nlohmann::json& json, std::string& error);

    static std::string RoadHashText(std::uint64_t hash);
    static std::optional<std::uint64_t> ParseRoadHash(const std::string& text);
};

} // namespace drift
