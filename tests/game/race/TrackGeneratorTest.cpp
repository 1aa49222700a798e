/*
 * Exercises track generation from the single draw up to thousands of whole runs. Some tests call
 * the static rules for drawing and rejecting pieces directly, while others run a generation as a
 * task over frames and inspect the record, the statistics, the log or the stored preferences. A
 * finished generation leaves only data behind, so tests that need geometry spawn the record again
 * through the track builder. Draws come from the engine's shared random state, which is why tests
 * that depend on a particular track seed it before they generate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/race/BezierSpline.h"
#include "game/race/TrackBuilder.h"
#include "game/race/TrackPartHolder.h"
#include "game/race/TrackRecordPrefs.h"
#include "game/util/GeomUtils.h"
#include "support/LogCapture.h"
#include "RaceTestSupport.h"

using drift::GameMode;
using drift::GeneratedTrackData;
using drift::TrackGenerator;
using drift::TrackPartHolder;
using engine::Vector3;
using Part = GeneratedTrackData::TrackPartDataHolder;
using racetest::ContextFor;
using racetest::DesignData;

namespace {

class TrackGeneratorTest : public racetest::RaceFixture {
protected:
    // Generates a record for the track without storing it.
    GeneratedTrackData Generate(drift::TrackGenerationContext context, TrackGenerator::Stats* stats = nullptr,
                                int* frames = nullptr, TrackGenerator* configured = nullptr) {
        // A configured generator takes the place of the local one, and the context argument then
        // has no effect on the result. Statistics are copied out before returning because the
        // local generator ends with this call.
        GeneratedTrackData record;
        TrackGenerator own(context);
        TrackGenerator& gen = configured ? *configured : own;
        int n = Run(gen.Generate(record));
        EXPECT_GE(n, 0) << "generation did not end";
        if (stats) *stats = gen.stats();
        if (frames) *frames = n;
        return record;
    }
    // The Refs end with this function while the raw pointers go on to the caller, who relies on
    // the world keeping the pieces. They stay there until destroyed, so a caller that counts
    // pieces later has to remove them first.
    std::vector<TrackPartHolder*> Build(const GeneratedTrackData& record) {
        std::vector<engine::Ref<TrackPartHolder>> built;
        EXPECT_GE(Run(drift::TrackBuilder::SpawnTrackParts(record.generatedTrack, {}, built)), 0);
        std::vector<TrackPartHolder*> out;
        for (auto& b : built) out.push_back(b.get());
        return out;
    }
    static int CountPieces() { return int(engine::World::Get().FindObjectsOfType<TrackPartHolder>().size()); }
};

TEST_F(TrackGeneratorTest, VariantsFollowTheCatalogueWithMirrorImagesRightAfter) {
    // Only "b" allows mirroring, so three catalogue entries give four variants, with the mirrored
    // one directly behind its original.
    auto variants = TrackGenerator::GetAllPartsVariants({{"a", false}, {"b", true}, {"c", false}});
    EXPECT_EQ(variants, (std::vector<Part>{Part("a", false, false), Part("b", false, false), Part("b", true, false),
                                           Part("c", false, false)}));
}

TEST_F(TrackGeneratorTest, DrawsStartPiecesFirstThenUntriedVariantsNeverTheSameUTurnTwice) {
    auto variants = TrackGenerator::GetAllPartsVariants(DesignData().trackParts);
    const std::vector<Part> all = variants;
    // The first two pieces are the unmirrored start piece, whatever was tried.
    for (size_t placed = 0; placed < 2; ++placed) {
        // Every variant is passed as already tried, and the start piece must still come back: the
        // start rule takes precedence over the tried list.
        std::vector<Part> track(placed, Part("bend-90", true, false));
        EXPECT_EQ(TrackGenerator::GetRandomPartExceptForUsed(all, all, track), Part("straight-long", false, false));
    }
    // The track is empty, so only the start piece would do. The catalogue offered here lacks it,
    // and the result is empty rather than the bend.
    EXPECT_FALSE(TrackGenerator::GetRandomPartExceptForUsed({Part("bend-45", false, false)}, {}, {}));

    std::vector<Part> afterUTurn{Part("straight-long", false, false), Part("straight-long", false, false),
                                 Part("uturn-180", false, false)};
    std::vector<Part> tried{Part("bend-45", true, true)}; // finishDecoration does not matter for "tried"
    engine::Random::Seed(3);
    bool twinSeen = false;
    // One draw proves little about a random choice, so many are made: the two forbidden variants
    // must never turn up, and the mirrored U-turn must turn up at least once, which shows that
    // only the exact repeat is barred.
    for (int i = 0; i < 400; ++i) {
        auto p = TrackGenerator::GetRandomPartExceptForUsed(all, tried, afterUTurn);
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->SameAs(Part("uturn-180", false, false)));
        EXPECT_FALSE(p->SameAs(Part("bend-45", true, false)));
        twinSeen |= p->SameAs(Part("uturn-180", true, false));
    }
    EXPECT_TRUE(twinSeen);
    std::vector<Part> allButUTurn;
    for (auto& v : all)
        if (!v.SameAs(Part("uturn-180", false, false))) allButUTurn.push_back(v);
    // With everything tried except the U-turn that would repeat the last piece, no variant is left
    // and the draw comes back empty.
    EXPECT_FALSE(TrackGenerator::GetRandomPartExceptForUsed(all, allButUTurn, afterUTurn));
}

// Hand-placed pieces for the rejection rules: a footprint rectangle and an end marker in world x-z.
class RejectionTest : public TrackGeneratorTest {
protected:
    // The holder stays at the origin without rotation, so the local border corners are also its
    // world corners. The end marker is a child of the piece, and its pose decides where the
    // piece's views start and which way they look.
    TrackPartHolder* Rect(float x0, float z0, float x1, float z1, Vector3 end = {}, float endYaw = 0) {
        auto* go = engine::GameObject::Create("Piece");
        auto* holder = go->AddComponent<TrackPartHolder>();
        holder->bottomLeftBorder = {x0, 0, z0};
        holder->topRightBorder = {x1, 0, z1};
        auto* marker = engine::GameObject::Create("End", go->transform());
        marker->transform()->SetPositionAndRotation(end, engine::Quaternion::Euler(0, endYaw, 0));
        holder->endPoint = marker;
        return holder;
    }
    // A candidate on x -10..10, z 0..100, looking forward (+z) from (0, 100).
    TrackPartHolder* Candidate() { return Rect(-10, 0, 10, 100, {0, 0, 100}); }
};

TEST_F(RejectionTest, FootprintsMayNotCrossExceptWithTheNeighbour) {
    // The long sides at x -5 and 5 pass through the candidate's far edge at z 100, which makes
    // this a true crossing of sides.
    TrackPartHolder* crossing = Rect(-5, 50, 5, 150);
    TrackPartHolder* far = Rect(400, 400, 420, 420);
    TrackPartHolder* neighbour = Rect(-20, -40, 20, 10); // crosses the candidate at the joint
    // Fewer than three placed: anything goes.
    EXPECT_FALSE(TrackGenerator::CheckIntersections(Candidate(), {crossing, neighbour}, 0.5f));
    // Order in the list matters: the last entry is the piece the candidate attaches to and is
    // exempt. The neighbour's edge at z 10 does cut the candidate's sides, so the following check,
    // with no other crossing piece, passes only because of that exemption.
    EXPECT_TRUE(TrackGenerator::CheckIntersections(Candidate(), {crossing, far, neighbour}, 0.5f));
    EXPECT_FALSE(TrackGenerator::CheckIntersections(Candidate(), {far, far, neighbour}, 0.5f));
    // A footprint wholly inside the candidate's does not count as crossing.
    TrackPartHolder* inside = Rect(-5, 20, 5, 30);
    EXPECT_FALSE(TrackGenerator::CheckIntersections(Candidate(), {inside, far, neighbour}, 0.5f));
}

TEST_F(RejectionTest, ABlockedViewRejectsWhenBoxedInOrLateInTheTrack) {
    // The views start at the candidate's end, (0, 100), and reach 1500 units. The forward one runs
    // along x 0 to z 1600 and meets this piece at z 600; the side views run along z 100 and meet
    // the next two at x -280 and 280.
    TrackPartHolder* ahead = Rect(-30, 600, 30, 640);    // in the forward view
    TrackPartHolder* left = Rect(-300, 80, -280, 120);   // in the left view
    TrackPartHolder* right = Rect(280, 80, 300, 120);    // in the right view
    // Lies outside all three views and only fills up the list, since nothing is rejected with
    // fewer than three pieces placed.
    TrackPartHolder* far = Rect(400, -400, 420, -380);
    TrackPartHolder* neighbour = Rect(-10, -50, 10, 0);
    // Forward only: fine at half the track, not from 80% on.
    EXPECT_FALSE(TrackGenerator::CheckIntersections(Candidate(), {ahead, far, neighbour}, 0.5f));
    EXPECT_FALSE(TrackGenerator::CheckIntersections(Candidate(), {ahead, far, neighbour}, 0.79f));
    // The limit itself already counts as late: 0.79 passes with the same pieces and 0.8 does not.
    EXPECT_TRUE(TrackGenerator::CheckIntersections(Candidate(), {ahead, far, neighbour}, 0.8f));
    EXPECT_TRUE(TrackGenerator::CheckIntersections(Candidate(), {ahead, far, neighbour}, 0.85f));
    // Left and right open without forward: never boxed in.
    EXPECT_FALSE(TrackGenerator::CheckIntersections(Candidate(), {left, right, neighbour}, 0.9f));
    // Forward, left and right seen through different pieces: the flags add up over the loop.
    EXPECT_TRUE(TrackGenerator::CheckIntersections(Candidate(), {left, ahead, right, neighbour}, 0.1f));
    // The neighbour is never looked through.
    EXPECT_FALSE(TrackGenerator::CheckIntersections(Candidate(), {left, right, ahead}, 0.1f));
    // A mirrored piece looks out through its mirrored frame: its "left" view runs to world +x.
    TrackPartHolder* mirrored = Rect(-10, 0, 10, 100, {0, 0, 100});
    // Mirroring flips x about the piece's origin. The end marker lies at x 0 and so stays in
    // place, while the side views swap directions.
    mirrored->transform()->setLocalScale({-1, 1, 1});
    const auto& views = mirrored->GetFarAwayCheckSegments();
    // The views are stored as pairs of start and end points, forward, left, right, so index 2
    // starts the left view and 3 ends it. The second component of these 2D points is world z.
    EXPECT_EQ(views[2], (engine::Vector2{0, 100}));
    EXPECT_NEAR(views[3].x, 1500, 1e-3);
    EXPECT_NEAR(views[5].x, -1500, 1e-3);
    EXPECT_NEAR(views[1].y, 1600, 1e-3);
}

TEST_F(TrackGeneratorTest, ChainsStartWithTwoStraightsEndWithTheFinishRunAndNeverCrossThemselves) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        engine::Random::Seed(seed);
        // Gives tracks 4, 8, 12, 16, 20 and 24, of which only 20 is divisible by 5 and takes the
        // bonus settings.
        int track = int(seed) * 4; // a few lengths, one bonus level (20)
        auto context = ContextFor(DesignData(), track);
        GeneratedTrackData r = Generate(context);
        auto settings = track % 5 == 0 ? DesignData().trackBonusSettings : racetest::TrackSettingsFor(DesignData(), track);
        EXPECT_EQ(r.trackNum, track);
        EXPECT_EQ(r.trackSettingsId, settings.id);
        EXPECT_EQ(r.trackLength, settings.trackLength);
        EXPECT_EQ(r.botSettingsId, racetest::BotSettingsFor(DesignData(), track).id);
        EXPECT_EQ(r.gameMode, track % 5 == 0 ? GameMode::BonusLvl : GameMode::OneWay);
        // This has to come before the rebuild below, which puts pieces into the world again.
        EXPECT_EQ(CountPieces(), 0) << "generation leaves no pieces behind";

        const auto& chain = r.generatedTrack;
        ASSERT_GT(chain.size(), 17u);
        EXPECT_EQ(chain[0], Part("straight-long", false, false));
        EXPECT_EQ(chain[1], Part("straight-long", false, false));
        // The last 15 entries are the finish run. They come on top of the target length, so the
        // length and crossing checks below stop before them.
        const size_t raceParts = chain.size() - 15;
        for (size_t i = raceParts; i < chain.size(); ++i) EXPECT_EQ(chain[i], Part("straight-long", false, true));
        for (size_t i = 0; i < raceParts; ++i) EXPECT_FALSE(chain[i].finishDecoration);
        // U-turns are recognised by "180" in their id. SameAs also compares mirroring, so a U-turn
        // followed by its mirror image is accepted.
        for (size_t i = 1; i < raceParts; ++i)
            if (chain[i - 1].trackPartId.find("180") != std::string::npos) {
                EXPECT_FALSE(chain[i].SameAs(chain[i - 1]));
            }

        // Built again, the race pieces reach the target length, the last one tipping it over, and no two
        // pieces apart from neighbours have crossing footprints.
        std::vector<TrackPartHolder*> built = Build(r);
        ASSERT_EQ(built.size(), chain.size());
        // Generation must stop at the first piece that reaches the target. For a target of 1100,
        // lengths of 1050 and then 1150 pass, but 1100 and then 1200 fail, because the piece
        // before the last had already got there.
        float length = 0, beforeLast = 0;
        for (size_t i = 0; i < raceParts; ++i) {
            beforeLast = length;
            length += built[i]->spline->GetLength();
        }
        EXPECT_GE(length, r.trackLength);
        EXPECT_LT(beforeLast, r.trackLength);
        // Each piece is compared with the ones at least two places before it: piece 3 with 0 and
        // 1, but not with 2, whose footprint may cross at the joint.
        for (size_t j = 2; j < raceParts; ++j)
            for (size_t i = 0; i + 1 < j; ++i)
                EXPECT_FALSE(drift::GeomUtils::RectsSidesIntersects(built[i]->GetBorderRectPoints(), built[j]->GetBorderRectPoints()))
                    << "pieces " << i << " and " << j << " of seed " << seed;
        // Without this the count of leftover pieces would fail for the next seed.
        for (auto* b : built) engine::World::Get().DestroyImmediate(b->gameObject());
    }
}

TEST_F(TrackGeneratorTest, GameModeFollowsTheBonusRuleOrTheDebugSetting) {
    drift::JSONDataHolder data = DesignData();
    data.commonSettings.bonusLvlEveryLvl = 5;
    data.trackBonusSettings.trackLength = 300; // keep it short
    struct Case {
        int track;
        int every;
        bool debug;
        GameMode expected;
        const char* settingsId;
    } cases[] = {
        {10, 5, false, GameMode::BonusLvl, "bonus"},
        {11, 5, false, GameMode::OneWay, "track-11"},
        {10, 0, false, GameMode::OneWay, "track-07"},
        {11, 5, true, GameMode::BonusLvl, "bonus"},
    };
    for (const Case& c : cases) {
        // An interval of 0 switches bonus levels off, so track 10, a bonus level at interval 5,
        // falls back to its ordinary settings, which come from the entry "track-07".
        data.commonSettings.bonusLvlEveryLvl = c.every;
        auto context = ContextFor(data, c.track);
        // The debug mode is set in every case but counts only with this flag: track 11 stays
        // OneWay without it and becomes a bonus level with it.
        context.useDebugGameMode = c.debug;
        context.debugGameMode = GameMode::BonusLvl;
        for (auto& s : data.tracksSettings) s.trackLength = 300;
        GeneratedTrackData r = Generate(context);
        EXPECT_EQ(r.gameMode, c.expected) << c.track;
        EXPECT_EQ(r.trackSettingsId, c.settingsId) << c.track;
    }
}

TEST_F(TrackGeneratorTest, PlansObjectsWhileThePiecesStandAndStartsAtTheMarker) {
    auto* marker = engine::GameObject::Create("SpawnFirstRoadMarker");
    marker->transform()->SetPositionAndRotation({50, 0, -20}, engine::Quaternion::Euler(0, 30, 0));
    auto context = ContextFor(DesignData(), 1);
    context.spawnFirstRoadMarker = marker;
    int calls = 0;
    context.planTrackObjects = [&](GeneratedTrackData& record, const std::vector<TrackPartHolder*>& parts,
                                   const drift::TrackGenerationSettings& settings) {
        ++calls;
        EXPECT_EQ(settings.id, "track-01");
        // The finish run is already in the record at this point but is not among the pieces passed
        // in, hence the difference of 15. A failed ASSERT leaves only this lambda, and the preset
        // id checked at the end would then stay unset.
        ASSERT_EQ(parts.size(), record.generatedTrack.size() - 15);
        auto first = drift::GeomUtils::GetZXV2(parts[0]->transform()->position());
        // The 2D point carries world x in x and world z in y, whatever order the helper's name
        // suggests, so the marker's (50, 0, -20) reads as 50 and -20.
        EXPECT_NEAR(first.x, 50, 1e-4);
        EXPECT_NEAR(first.y, -20, 1e-4);
        EXPECT_NEAR(parts[0]->transform()->eulerAngles().y, 30, 1e-3);
        // Written into the record from inside the callback, to show that what the planner adds
        // survives to the end of the generation.
        record.ambientPresetId = "planned";
    };
    GeneratedTrackData r = Generate(context);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r.ambientPresetId, "planned");
    EXPECT_EQ(CountPieces(), 0);
}

TEST_F(TrackGeneratorTest, RestoresTheStoredTrackAndGeneratesAnewWhenTheTrackAdvances) {
    int saves = 0;
    auto context = ContextFor(DesignData(), 1);
    context.saveUserDataLocalAndOnCloud = [&] { ++saves; };
    GeneratedTrackData first;
    engine::Random::Seed(42);
    ASSERT_GE(Run(TrackGenerator::LoadOrGenerateCurrentPatternSequence(context, first)), 0);
    EXPECT_EQ(saves, 1);
    auto& prefs = engine::PreferenceStorage::Current();
    const std::string stored = prefs.GetString("currentTrackGeneratedData");
    EXPECT_EQ(stored, drift::ToJsonText(first));

    // Replaying track 1 reuses the record as stored, even after the catalogue grew; nothing is saved.
    drift::JSONDataHolder changed = DesignData();
    // The extra catalogue entry would matter only to a new generation, so an unchanged record
    // shows that the stored one was used.
    changed.trackParts.push_back({"new-piece", false});
    auto replay = ContextFor(changed, 1);
    replay.saveUserDataLocalAndOnCloud = [&] { ++saves; };
    GeneratedTrackData again;
    EXPECT_EQ(Run(TrackGenerator::LoadOrGenerateCurrentPatternSequence(replay, again)), 0); // no frame needed
    EXPECT_EQ(drift::ToJsonText(again), stored);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(prefs.GetString("currentTrackGeneratedData"), stored);

    // Track 2: a new record replaces the stored one.
    auto next = ContextFor(DesignData(), 2);
    next.saveUserDataLocalAndOnCloud = [&] { ++saves; };
    GeneratedTrackData second;
    ASSERT_GE(Run(TrackGenerator::LoadOrGenerateCurrentPatternSequence(next, second)), 0);
    EXPECT_EQ(second.trackNum, 2);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(prefs.GetString("currentTrackGeneratedData"), drift::ToJsonText(second));

    // An unreadable stored record counts as none.
    LogCapture log;
    // Cut off in the middle of the object. The track number it names is the one asked for, so only
    // the failed parse can cause a new generation.
    prefs.SetString("currentTrackGeneratedData", "{\"trackNum\":2,");
    GeneratedTrackData regenerated;
    ASSERT_GE(Run(TrackGenerator::LoadOrGenerateCurrentPatternSequence(next, regenerated)), 0);
    EXPECT_EQ(regenerated.trackNum, 2);
    EXPECT_EQ(saves, 3);
    EXPECT_GE(log.Count("currentTrackGeneratedData"), 1);

    // A stored road naming a piece the game no longer has would be replayed for ever: a new one replaces it.
    drift::JSONDataHolder fewer = DesignData();
    // Removes from the catalogue every piece the stored road uses, except the start and finish
    // piece, which a new track cannot do without. The pieces that road did not use remain for the
    // search.
    std::erase_if(fewer.trackParts, [&](const auto& p) {
        for (const auto& piece : regenerated.generatedTrack)
            if (piece.trackPartId == p.trackPartId && p.trackPartId != TrackGenerator::START_AND_FINISH_PART_ID) return true;
        return false;
    });
    // The track number equals the stored one, so the missing pieces are the only reason to
    // generate again.
    auto stuck = ContextFor(fewer, 2);
    stuck.saveUserDataLocalAndOnCloud = [&] { ++saves; };
    GeneratedTrackData replaced;
    ASSERT_GE(Run(TrackGenerator::LoadOrGenerateCurrentPatternSequence(stuck, replaced)), 0);
    EXPECT_EQ(saves, 4);
    EXPECT_EQ(log.Count("names a road piece the game does not have"), 1);
    EXPECT_EQ(TrackGenerator::UnknownPiece(replaced, &fewer), "");
}

TEST_F(TrackGeneratorTest, APieceWithoutTemplateIsLoggedAndLeftOut) {
    drift::JSONDataHolder data = DesignData();
    // Mirroring is allowed, so this entry yields two variants; that is what gives the single log
    // line expected below its meaning.
    data.trackParts.push_back({"ghost-piece", true});
    LogCapture log;
    engine::Random::Seed(5);
    TrackGenerator::Stats stats;
    GeneratedTrackData r = Generate(ContextFor(data, 3), &stats);
    EXPECT_TRUE(stats.complete);
    EXPECT_TRUE(log.Contains("Track part \"ghost-piece\" has no template at \"ResAB/Roads/Completed/ghost-piece\""));
    EXPECT_EQ(log.Count("ghost-piece"), 1); // once per generation, not once per variant
    for (auto& p : r.generatedTrack) EXPECT_NE(p.trackPartId, "ghost-piece");

    // A stored record naming a piece whose template has gone: the road is built without it.
    GeneratedTrackData stored;
    stored.generatedTrack = {Part("straight-long", false, false), Part("ghost-piece", false, false),
                             Part("bend-90", true, false), Part("straight-long", false, true)};
    std::vector<TrackPartHolder*> built = Build(stored);
    // Skipped entries leave no gap in the result, so indices shift: the finish piece is entry 3 of
    // the record but number 2 here. The first straight ends at z 100, and the bend goes 40 ahead
    // and 40 to the left to (-40, 140), where the finish piece starts, facing -x.
    ASSERT_EQ(built.size(), 3u);
    EXPECT_TRUE(log.Contains("the road goes on without it"));
    // The bend attaches straight to the first piece, turned the mirrored way (left), then the finish piece.
    EXPECT_NEAR(built[1]->transform()->position().z, 100, 1e-3);
    Vector3 bendEnd = built[1]->endPoint->transform()->position();
    EXPECT_NEAR(bendEnd.x, -40, 1e-3);
    EXPECT_NEAR(bendEnd.z, 140, 1e-3);
    EXPECT_NEAR(built[2]->transform()->position().x, -40, 1e-3);
    EXPECT_NEAR(built[2]->transform()->forward().x, -1, 1e-4);
    EXPECT_TRUE(built[2]->finishDecoration);
}

// The generator lives in the task's frame, as in the race controller's task.
engine::Task GenerateInSmallBatches(drift::TrackGenerationContext context, GeneratedTrackData& record) {
    // The context arrives by value and is therefore kept in the coroutine frame, but the record is
    // a reference, so the caller must keep it alive for as long as the task can run.
    TrackGenerator gen(std::move(context));
    // One candidate per frame stretches the search over many frames, so it can be interrupted
    // while pieces are standing.
    gen.maxCandidatesPerFrame = 1;
    co_await gen.Generate(record);
}

TEST_F(TrackGeneratorTest, AGenerationStoppedMidwayLeavesNoPieces) {
    // Its owner goes while it waits between batches of candidates: the task ends, the pieces go with it.
    auto* owner = engine::GameObject::Create("Owner")->AddComponent<racetest::TaskHost>();
    GeneratedTrackData record;
    engine::TaskHandle h = owner->StartTask(GenerateInSmallBatches(ContextFor(DesignData(), 26), record));
    // Someone else's task, still running after ours ends.
    host->StartTask([]() -> engine::Task { co_await engine::WaitForSeconds{100}; }());
    Frames(3);
    // The generation must still be under way with pieces in the world; otherwise the zero count at
    // the end would prove nothing.
    ASSERT_FALSE(h.IsDone());
    EXPECT_GT(CountPieces(), 0);
    engine::Destroy(owner->gameObject());
    Frames(3);
    EXPECT_TRUE(h.IsDone());
    EXPECT_EQ(CountPieces(), 0);
}

// Content of its own, for the two cases the catalogue cannot show: a start piece whose footprint reaches
// back over the road, so the fourth piece never fits anywhere.
class DeadEndTest : public TrackGeneratorTest {
protected:
    void SetUp() override {
        TrackGeneratorTest::SetUp();
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        root = std::filesystem::temp_directory_path() / ("drift-race-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "ResAB/Roads/Completed");
        // Each piece is 100 long, but its footprint reaches 250 back. The third piece, covering z
        // -50 to 300, is accepted because only two are placed by then. The fourth would cover 50
        // to 400 and cut into the first, which covers -250 to 100, so the chain ends at three. The
        // temporary stream closes at the end of the statement, so the file is complete before
        // anything loads it.
        std::ofstream(root / "ResAB/Roads/Completed/straight-long.prefab.json") << R"({
          "name": "straight-long",
          "components": [
            {"type": "BezierSpline", "points": [[0,0,0],[0,0,33],[0,0,66],[0,0,100]], "modes": [0,0]},
            {"type": "TrackPartHolder", "endPoint": "@End", "spline": "@:BezierSpline", "centerSpline": "@:BezierSpline",
             "bottomLeftBorder": [-10,0,-250], "topRightBorder": [10,0,100]}],
          "children": [{"name": "End", "transform": {"position": [0,0,100]}}]})";
        engine::Resources::SetRoot(root);
        data = DesignData();
        // With a single piece and no mirroring, each position has just one candidate, so the whole
        // search is exhausted after a few steps.
        data.trackParts = {{"straight-long", false}};
    }
    // The fixture is taken down before the files its resources came from are deleted.
    void TearDown() override {
        TrackGeneratorTest::TearDown();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
    drift::JSONDataHolder data;
};

TEST_F(DeadEndTest, ASearchThatWouldStepBackPastTheFirstPieceStartsOnTheLongestChain) {
    LogCapture log;
    TrackGenerator::Stats stats;
    GeneratedTrackData r = Generate(ContextFor(data, 1), &stats);
    EXPECT_FALSE(stats.complete);
    EXPECT_EQ(stats.attempts, 1); // the whole tree was searched: another attempt would find nothing new
    EXPECT_TRUE(log.Contains("Track 1: no chain of road pieces reaches the track length"));
    EXPECT_TRUE(log.Contains("Track 1: the race starts on the longest chain found, 3 pieces, 300 of 1100"));
    // An incomplete chain gets the finish run too: three race pieces, then the 15 finish pieces.
    ASSERT_EQ(r.generatedTrack.size(), 3u + 15u);
    EXPECT_FALSE(r.generatedTrack[2].finishDecoration);
    EXPECT_TRUE(r.generatedTrack[3].finishDecoration);
    EXPECT_EQ(CountPieces(), 0);
}

TEST_F(DeadEndTest, ASearchOutOfStepBacksStartsAfreshAFewTimesThenTakesTheLongestChain) {
    LogCapture log;
    TrackGenerator gen(ContextFor(data, 1));
    // With no step backs allowed, the first dead end, at the fourth piece, finishes an attempt.
    // This is a different way out from exhausting the search, which ends the generation after one
    // attempt.
    gen.maxStepBacksPerAttempt = 0;
    gen.maxAttempts = 3;
    TrackGenerator::Stats stats;
    // The limits are fields of the generator, so that object is passed in; the context given here
    // only builds the unused local one.
    GeneratedTrackData r = Generate(ContextFor(data, 1), &stats, nullptr, &gen);
    EXPECT_FALSE(stats.complete);
    EXPECT_EQ(stats.attempts, 3);
    // Of three attempts, two announce a fresh start. The last also gives up but has no successor,
    // so its message lacks that ending.
    EXPECT_EQ(log.Count("gave up after 0 step backs; starting afresh"), 2);
    EXPECT_EQ(log.Count("generation attempt 3 gave up after 0 step backs"), 1);
    EXPECT_TRUE(log.Contains("the race starts on the longest chain found, 3 pieces"));
    EXPECT_EQ(r.generatedTrack.size(), 18u);
}

TEST_F(TrackGeneratorTest, NeverHangsTracksOneToThirtyWithAHundredSeedsEach) {
    using Clock = std::chrono::steady_clock;
    double slowest = 0, longestFrame = 0;
    int slowestTrack = 0, mostFrames = 0, incomplete = 0, maxStepBacks = 0;
    long totalStepBacks = 0;
    for (int track = 1; track <= 30; ++track) {
        auto context = ContextFor(DesignData(), track);
        for (unsigned seed = 1; seed <= 100; ++seed) {
            // Track numbers stay far below the multiplier, so each pair of seed and track gets a
            // value of its own: seed 1 on track 1 gives 7920, seed 2 on track 1 gives 15839.
            engine::Random::Seed(seed * 7919u + unsigned(track));
            GeneratedTrackData record;
            // A new generator for each run keeps its statistics separate, so they can be added up
            // below.
            TrackGenerator gen(context);
            auto start = Clock::now();
            engine::TaskHandle h = host->StartTask(gen.Generate(record));
            int frames = 0;
            // The frame cap turns a search that never ends into a failed assertion naming the
            // track and seed, instead of a test run that hangs.
            while (!h.IsDone() && frames < 20000) {
                auto f0 = Clock::now();
                Frames(1);
                longestFrame = std::max(longestFrame, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
                ++frames;
            }
            // Counts from before the task was started, so work done inside StartTask is part of
            // this time but not of the longest frame.
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            ASSERT_TRUE(h.IsDone()) << "track " << track << " seed " << seed;
            ASSERT_GT(record.generatedTrack.size(), 15u);
            if (ms > slowest) {
                slowest = ms;
                slowestTrack = track;
            }
            mostFrames = std::max(mostFrames, frames);
            incomplete += gen.stats().complete ? 0 : 1;
            maxStepBacks = std::max(maxStepBacks, gen.stats().stepBacks);
            totalStepBacks += gen.stats().stepBacks;
        }
    }
    // Only completeness is asserted over all runs. The timings depend on the machine, so they are
    // printed and added to the test report without a limit.
    EXPECT_EQ(incomplete, 0);
    std::cout << "[ generation ] 3000 tracks: slowest " << slowest << " ms (track " << slowestTrack
              << "), longest frame " << longestFrame << " ms, most frames " << mostFrames << ", step backs max "
              << maxStepBacks << " total " << totalStepBacks << ", incomplete " << incomplete << "\n";
    RecordProperty("slowest_ms", std::to_string(slowest));
    RecordProperty("longest_frame_ms", std::to_string(longestFrame));
}

} // namespace
