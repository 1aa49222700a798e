// The replay file: what goes in comes out bit for bit, it stays small, and damage is refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <random>

#include "game/replay/GhostPath.h"
#include "game/replay/Replay.h"
#include "game/replay/ReplayPlayer.h"

namespace drift {
namespace {

// A 60 s race at a jittery 60 fps, as a window's clock hands frames in, with a press a second.
Replay WindowedMinute() {
    Replay r;
    r.simulationId = ReplayCodec::SimulationId("{}");
    // Above the largest signed 32-bit number, as raceSeed below is the largest unsigned one: a
    // codec that went through a signed type would change them.
    r.sessionSeed = 4000000000u;
    r.trackNum = 26;
    r.gameMode = 3;
    r.roadSeed = 123456789u;
    r.roadHash = 0x0123456789abcdefull;
    r.carId = 4;
    r.colorId = 7;
    r.upgrades = {{2, 3}, {0, 1}};
    r.loadSeed = 1;
    r.raceSeed = 0xffffffffu;
    r.firstPressRight = false;
    // A double with no short decimal form, so rounding anywhere on the way would show in the exact
    // comparisons.
    r.clock.gameTime = 5.599999999999985;
    r.clock.fixedAccumulator = 1.25e-07;
    r.clock.frameCount = 336;
    r.clock.deltaTime = 1.f / 60;
    r.clock.unscaledDelta = 1.f / 60;
    r.clock.unscaledDeltaExact = 1.0 / 60;
    // A fixed seed gives the same ticks on each run, which keeps the size limits below repeatable.
    std::mt19937 jitter(3);
    // 1000 ticks are one 60th of a second. The jitter gives 970 to 1029, and every 97th frame is
    // 900 longer. The sum is unsigned but stays positive, as 1000 is added before 30 is taken off.
    for (int i = 0; i < 3600; ++i) r.deltaTicks.push_back(1000 + jitter() % 60 - 30 + (i % 97 == 0 ? 900 : 0));
    for (long f = 30; f < 3600; f += 60) {
        r.events.push_back({f, f % 120 ? Replay::EventKind::PressLeft : Replay::EventKind::PressRight});
        r.events.push_back({f + 9, Replay::EventKind::Release});
    }
    r.events.push_back({1200, Replay::EventKind::PauseToggle});
    r.events.push_back({1300, Replay::EventKind::PauseToggle});
    // The pauses were appended last, so the list is put back in frame order; the stable sort keeps
    // events of one frame in the order they were added.
    std::stable_sort(r.events.begin(), r.events.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    r.outcome = {3, 12345, 11000, 2, 3, 17, 1, 2, 6, 2, 6012, true, 3600, 0xfedcba9876543210ull};
    // The car at 45 m/s on a level road: straights and 40 m bends, drifting 35 degrees to the side
    // it swaps to every second, as a ghost's path records it ten times a second.
    r.poseIntervalMs = 100;
    float x = 0, z = 0, heading = 0, drift = 0;
    const Replay::Pose* previous = nullptr;
    for (int i = 0; i < 600; ++i) {
        const float t = i * 0.1f;
        const int leg = int(t / 6) % 4; // straight, left bend, straight, right bend
        // Turn rate in radians a second is speed over radius: 45 / 40 = 1.125. A leg lasts 6 s, so
        // t = 7.5 falls in leg 1, a left bend.
        const float turn = leg == 1 ? -45.f / 40 : leg == 3 ? 45.f / 40 : 0.f;
        heading += turn * 0.1f;
        // Closes 30% of the gap to the target at each sample: from 0 towards -35 it goes to -10.5,
        // then to -17.85.
        drift += ((int(t) % 2 ? 35.f : -35.f) - drift) * 0.3f;
        x += 45 * 0.1f * std::sin(heading);
        z += 45 * 0.1f * std::cos(heading);
        // The heading is in radians and the drift in degrees, so the heading is converted before
        // they are added.
        const float yaw = heading * 57.29578f + drift;
        r.poses.push_back(GhostPath::Sample({{x, 0.02f, z}, engine::Quaternion::Euler(0, yaw, 0)}, previous));
        // Taken again after each push_back, since growing the vector moves the poses and would
        // leave the old pointer dangling.
        previous = &r.poses.back();
    }
    return r;
}

TEST(ReplayCodecTest, AReplayReadsBackExactlyAndAMinuteFitsInEightKilobytes) {
    const Replay r = WindowedMinute();
    const std::string bytes = ReplayCodec::Encode(r);
    EXPECT_LE(bytes.size(), 8u * 1024);
    std::string error;
    auto back = ReplayCodec::Decode(bytes, error);
    ASSERT_TRUE(back) << error;
    // Equal bytes alone would not show a field that Encode leaves out, as it would be missing both
    // times; hence the field checks that follow.
    EXPECT_EQ(ReplayCodec::Encode(*back), bytes);
    EXPECT_EQ(back->deltaTicks, r.deltaTicks);
    EXPECT_EQ(back->clock.gameTime, 5.599999999999985);
    EXPECT_EQ(back->clock.fixedAccumulator, 1.25e-07);
    EXPECT_EQ(back->raceSeed, 0xffffffffu);
    EXPECT_EQ(back->outcome.trace, 0xfedcba9876543210ull);
    EXPECT_EQ(back->poseIntervalMs, 100);
    EXPECT_EQ(back->poses, r.poses);
    ASSERT_EQ(back->events.size(), r.events.size());
    for (size_t i = 0; i < r.events.size(); ++i) {
        EXPECT_EQ(back->events[i].frame, r.events[i].frame);
        EXPECT_EQ(back->events[i].kind, r.events[i].kind);
    }
    // The readable form goes back to the same bytes.
    auto packed = ReplayCodec::FromJson(nlohmann::json::parse(ReplayCodec::ToJson(r).dump()), error);
    // Goes through real JSON text, not just the object, so the doubles must also survive being
    // printed and parsed.
    ASSERT_TRUE(packed) << error;
    EXPECT_EQ(ReplayCodec::Encode(*packed), bytes);
}

TEST(ReplayCodecTest, AHeadlessRaceTakesAFewHundredBytesAndItsPathAboutTwoKilobytes) {
    Replay r = WindowedMinute();
    r.deltaTicks.assign(3600, 1000);
    // Encoding the same race with and without poses leaves the cost of the path as the difference.
    // 2400 bytes for 600 poses is under 4 bytes for the six numbers of a pose.
    const std::size_t withPath = ReplayCodec::Encode(r).size();
    r.poses.clear();
    const std::size_t inputs = ReplayCodec::Encode(r).size();
    EXPECT_LT(inputs, 400u);
    EXPECT_LT(withPath - inputs, 2400u) << "a minute of poses";
}

TEST(ReplayCodecTest, AVersionOneFileStillPlaysAndDrivesNoGhost) {
    Replay r = WindowedMinute();
    // The poses are still in r here; Encode drops them for version 1, which is why the decoded run
    // has none.
    r.version = 1;
    const std::string bytes = ReplayCodec::Encode(r);
    std::string error;
    auto back = ReplayCodec::Decode(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->version, 1);
    EXPECT_TRUE(back->poses.empty());
    EXPECT_EQ(back->deltaTicks, r.deltaTicks);
    EXPECT_EQ(ReplayCodec::Encode(*back), bytes) << "written back as it was read";
    EXPECT_TRUE(ReplayPlayer(bytes, "{}").ready());
}

TEST(ReplayCodecTest, EveryCutAndEveryFlippedByteIsRefused) {
    const std::string bytes = ReplayCodec::Encode(WindowedMinute());
    std::string error;
    // Starts at length 0, so an empty file is refused as well. The steps of 7 and 13 take samples
    // along the file rather than trying each position.
    for (size_t n = 0; n < bytes.size(); n += 7) EXPECT_FALSE(ReplayCodec::Decode(bytes.substr(0, n), error)) << n;
    for (size_t i = 0; i < bytes.size(); i += 13) {
        std::string damaged = bytes;
        // Flipping one bit makes the byte differ whatever it held, so no round leaves the file
        // intact by chance.
        damaged[i] = char(damaged[i] ^ 0x20);
        EXPECT_FALSE(ReplayCodec::Decode(damaged, error)) << i;
    }
    EXPECT_FALSE(ReplayCodec::Decode(std::string(ReplayCodec::MAX_BYTES + 1, 'D'), error));
}

TEST(ReplayCodecTest, OutOfRangeFieldsArePackedButNotRead) {
    struct Case {
        const char* what;
        // Each edit changes one thing in the readable form of a good replay. 60000 ticks make a
        // full second, and 1e300 is still a finite double, so a mere test for infinity would let
        // it through.
        void (*edit)(nlohmann::json&);
    } cases[] = {
        {"a frame of 0.01 ms", [](nlohmann::json& j) { j["inputs"]["deltaTicks"][5] = 0; }},
        {"a frame of a second", [](nlohmann::json& j) { j["inputs"]["deltaTicks"][5] = 60000; }},
        {"four stars", [](nlohmann::json& j) { j["summary"]["stars"] = 4; }},
        {"an event after the last frame", [](nlohmann::json& j) { j["inputs"]["events"].push_back({{"frame", 99999}, {"kind", "release"}}); }},
        {"a clock at infinity", [](nlohmann::json& j) { j["header"]["clock"]["fixedAccumulator"] = 1e300; }},
        {"an unknown event", [](nlohmann::json& j) { j["inputs"]["events"][0]["kind"] = "jump"; }},
        {"a newer version", [](nlohmann::json& j) { j["header"]["version"] = 3; }},
        {"version zero", [](nlohmann::json& j) { j["header"]["version"] = 0; }},
        {"poses without an interval", [](nlohmann::json& j) { j["poses"]["intervalMs"] = 0; }},
        {"a pose of five numbers", [](nlohmann::json& j) { j["poses"]["samples"][3].erase(5); }},
        {"a pose beyond the world", [](nlohmann::json& j) { j["poses"]["samples"][3][0] = 1e12; }},
    };
    for (const Case& c : cases) {
        // Built afresh for each case, so that one edit cannot hide behind the refusal of another.
        nlohmann::json j = nlohmann::json::parse(ReplayCodec::ToJson(WindowedMinute()).dump());
        c.edit(j);
        std::string error;
        EXPECT_FALSE(ReplayCodec::FromJson(j, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(ReplayCodecTest, AReplayOfAnotherBuildIsForeign) {
    const std::string bytes = ReplayCodec::Encode(WindowedMinute());
    EXPECT_TRUE(ReplayPlayer(bytes, "{}").ready());
    // The same bytes with another text: the id stored in the replay is compared with the id of the
    // text handed to the player.
    ReplayPlayer other(bytes, "{\"changed\":1}");
    EXPECT_FALSE(other.ready());
    EXPECT_NE(other.verdict().error.find("another build"), std::string::npos) << other.verdict().error;
}

TEST(ReplayCodecTest, TheVerdictLines) {
    ReplayVerdict v;
    v.kind = ReplayVerdict::Kind::Match;
    EXPECT_EQ(v.Line(), "{\"replay\":\"match\"}");
    v.kind = ReplayVerdict::Kind::Mismatch;
    v.field = "score";
    v.recorded = "5799";
    v.replayed = "5798";
    // Recorded and replayed are strings in the verdict, but the line prints these numbers without
    // quotes.
    EXPECT_EQ(v.Line(), "{\"replay\":\"mismatch\",\"field\":\"score\",\"recorded\":5799,\"replayed\":5798}");
}

} // namespace
} // namespace drift
