// The ghost's path between its samples, its fading, and which kept runs may drive a ghost on a road.
#include "game/replay/GhostCar.h"
#include "game/replay/GhostPath.h"
#include "game/replay/GhostRace.h"
#include "support/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace drift {
namespace {

namespace fs = std::filesystem;

// Recorded runs and the lookups carry this same hash; ROAD + 1 plays the other road.
constexpr std::uint64_t ROAD = 0x24f5b37aff48919bull;

// A car driving up z at 30 m/s for two seconds while it turns 90 degrees to the right.
Replay RaceRun(int score, std::uint64_t road = ROAD) {
    Replay r;
    r.roadHash = road;
    r.outcome.score = score;
    r.outcome.finished = true;
    r.poseIntervalMs = 100;
    // 21 samples 100 ms apart, 3 m and 4.5 degrees a step: 20 steps make 60 m and 90 degrees in 2
    // s. Sample gets the previous pose so that the stored angle goes on from it; the pointer is
    // used before push_back can move the vector.
    for (int i = 0; i <= 20; ++i)
        r.poses.push_back(GhostPath::Sample({{0, 0, 3.f * i}, engine::Quaternion::Euler(0, 4.5f * i, 0)},
                                            r.poses.empty() ? nullptr : &r.poses.back()));
    return r;
}

TEST(GhostPathTest, TheCarIsAtItsSamplesAndSmoothlyBetweenThem) {
    const GhostPath path(RaceRun(1));
    EXPECT_DOUBLE_EQ(path.duration(), 2.0);
    struct Case {
        double seconds;
        // Between samples the path is linear: 1.23 s is 12.3 steps, so z is 12.3 * 3 = 36.9 and
        // yaw 12.3 * 4.5 = 55.35. Times before 0 or past 2 s hold the first or last pose.
        float z, yaw;
    } cases[] = {{-1, 0, 0},  {0, 0, 0},  {0.5, 15, 22.5f}, {0.55, 16.5f, 24.75f}, {1.23, 36.9f, 55.35f},
                 {2, 60, 90}, {9, 60, 90}};
    for (const Case& c : cases) {
        const GhostPath::Placement at = path.At(c.seconds);
        EXPECT_NEAR(at.position.z, c.z, 1e-3) << c.seconds;
        EXPECT_NEAR(at.position.x, 0, 1e-4) << c.seconds;
        EXPECT_NEAR(engine::Quaternion::Angle(at.rotation, engine::Quaternion::Euler(0, c.yaw, 0)), 0, 0.05)
            << c.seconds;
    }
    EXPECT_TRUE(GhostPath(Replay{}).empty()) << "a run recorded without poses";
}

TEST(GhostPathTest, AnglesCountOnPastAFullTurnAndComeBackAsTheSameRotation) {
    Replay::Pose before =
        GhostPath::Sample({{1.234f, -0.5f, 1000}, engine::Quaternion::Euler(0, 359.5f, 0)}, nullptr);
    // Positions are kept in whole centimetres and angles in tenths of a degree: 1.234 m becomes
    // 123 and 359.5 degrees becomes 3595.
    EXPECT_EQ(before[0], 123);
    EXPECT_EQ(before[1], -50);
    EXPECT_EQ(before[2], 100000);
    EXPECT_EQ(before[4], 3595);
    const Replay::Pose after = GhostPath::Sample({{0, 0, 0}, engine::Quaternion::Euler(0, 0.5f, 0)}, &before);
    // 0.5 degrees is 5 tenths; the equal angle nearest to 3595 is 5 + 3600 = 3605. Storing 5 would
    // make the path spin almost a full turn back between two samples.
    EXPECT_EQ(after[4], 3605) << "half a degree on, not a turn back";
    before[4] = -3595; // two turns the other way round
    // Counting works below zero too: 5 - 3600 = -3595 is the same direction as 0.5 degrees, so the
    // stored number does not move at all.
    EXPECT_EQ(GhostPath::Sample({{0, 0, 0}, engine::Quaternion::Euler(0, 0.5f, 0)}, &before)[4], -3595);
    EXPECT_NEAR(
        engine::Quaternion::Angle(GhostPath::Place(after).rotation, engine::Quaternion::Euler(0, 0.5f, 0)), 0,
        0.05);
}

TEST(GhostCarTest, FadesInAfterTheStartOutAfterTheRunAndAwayOnThePlayersCar) {
    struct Case {
        double seconds;
        // The arguments are time, a 20 s run, distance to the player's car and a top opacity of
        // 0.5. At 3 m, midway between 1 m (gone) and 5 m (full), half of 0.5 is left. The last
        // case has both fades half done and still gives 0.25, so the lower fade counts and the two
        // are not multiplied.
        float distance, opacity;
    } cases[] = {{0, 20, 0},     {0.25, 20, 0.25f},  {0.5, 20, 0.5f}, {10, 20, 0.5f},
                 {20, 20, 0.5f}, {20.25, 20, 0.25f}, {21, 20, 0},     {10, 0, 0},
                 {10, 1, 0},     {10, 3, 0.25f},     {10, 5, 0.5f},   {0.25, 3, 0.25f}};
    for (const Case& c : cases)
        EXPECT_NEAR(GhostCar::Opacity(c.seconds, 20, c.distance, 0.5f), c.opacity, 1e-6)
            << c.seconds << " s, " << c.distance << " m";
}

class GhostRaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("driftrails-ghost-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id may have left, or its kept runs would
        // count as best runs here.
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Writes raw bytes past the store's own Keep, which is how a damaged file gets in. An existing
    // file of that name is replaced.
    void Put(const std::string& name, const std::string& bytes) {
        fs::create_directories(store.dir());
        std::ofstream(store.dir() / name, std::ios::binary) << bytes;
    }
    fs::path dir;
    // Built before SetUp runs, when dir is still empty, so the path is spelled out again; the two
    // must stay equal.
    ReplayStore store{fs::temp_directory_path() / ("driftrails-ghost-" + std::to_string(::getpid()))};
};

TEST_F(GhostRaceTest, TheBestRunOnTheSameRoadDrivesAGhost) {
    ASSERT_TRUE(store.Keep(RaceRun(500), ReplayCodec::Encode(RaceRun(500))));
    ASSERT_TRUE(store.Keep(RaceRun(900), ReplayCodec::Encode(RaceRun(900))));
    auto runs = GhostRace::RunsFor(store, "track-1", "", ROAD);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].replay.outcome.score, 900);
    EXPECT_EQ(runs[0].tint, GhostRace::BEST_TINT);
    EXPECT_TRUE(GhostRace::RunsFor(store, "track-2", "", ROAD).empty()) << "nothing kept for that track";

    LogCapture log;
    // The key still finds the 900 run, but its road hash differs from the one asked for, so it is
    // dropped and the reason logged.
    EXPECT_TRUE(GhostRace::RunsFor(store, "track-1", "", ROAD + 1).empty());
    EXPECT_TRUE(log.Contains("Ghost: the best run on track-1 drives no ghost: it ran on another road"));
    // With 1000 points this run replaces the 900 one as the best, but version 1 stores no poses.
    // The lookup then returns nothing instead of falling back to the older run.
    Replay old = RaceRun(1000);
    old.version = 1;
    ASSERT_TRUE(store.Keep(old, ReplayCodec::Encode(old)));
    EXPECT_TRUE(GhostRace::RunsFor(store, "track-1", "", ROAD).empty());
    EXPECT_TRUE(log.Contains("recorded without the car's path"));
}

TEST_F(GhostRaceTest, OnTheDailyRoadAFriendsRunIsASecondGhostAndADamagedOneIsIgnored) {
    Replay daily = RaceRun(700);
    // The recorded day is one more than the day count: 2027-01-03 is day 20821, stored as 20822.
    // The own run is looked up by that number, the friend's file by the date.
    daily.dailyDay = 20822;
    ASSERT_TRUE(store.Keep(daily, ReplayCodec::Encode(daily)));
    const std::string friendRun = ReplayCodec::Encode(RaceRun(800));
    Put("daily-2027-01-03-friend.drr", friendRun);

    auto runs = GhostRace::RunsFor(store, "daily-20822", "2027-01-03", ROAD);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].replay.outcome.score, 700);
    EXPECT_EQ(runs[1].replay.outcome.score, 800);
    EXPECT_NE(runs[1].tint, runs[0].tint);
    EXPECT_EQ(GhostRace::RunsFor(store, "daily-20822", "2027-01-04", ROAD).size(), 1u)
        << "another day's friend";

    struct Case {
        const char* what;
        std::string bytes;
        // Whatever is wrong with the friend's file, the player's own run must still come back
        // alone, and the log must give the matching reason.
        const char* why;
    } cases[] = {{"cut short", friendRun.substr(0, friendRun.size() - 9), "damaged"},
                 {"random bytes", std::string(300, '\x5a'), "not a replay file"},
                 {"another road", ReplayCodec::Encode(RaceRun(800, ROAD + 1)), "another road"}};
    for (const Case& c : cases) {
        Put("daily-2027-01-03-friend.drr", c.bytes);
        LogCapture log;
        EXPECT_EQ(GhostRace::RunsFor(store, "daily-20822", "2027-01-03", ROAD).size(), 1u) << c.what;
        EXPECT_TRUE(log.Contains("Ghost: the friend's run")) << c.what;
        EXPECT_TRUE(log.Contains(c.why)) << c.what;
    }
    // A link planted in its place is not followed.
    fs::remove(store.dir() / "daily-2027-01-03-friend.drr");
    // The link's target is the intact run accepted above, so its bytes cannot be the cause if it
    // is refused; being a link is.
    std::ofstream(dir / "elsewhere.drr", std::ios::binary) << friendRun;
    fs::create_symlink(dir / "elsewhere.drr", store.dir() / "daily-2027-01-03-friend.drr");
    LogCapture log;
    EXPECT_EQ(GhostRace::RunsFor(store, "daily-20822", "2027-01-03", ROAD).size(), 1u);
    EXPECT_TRUE(log.Contains("is ignored"));
}

} // namespace
} // namespace drift
