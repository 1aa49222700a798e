/*
 * Checks the text form of a generated track record: its exact spelling, bit-exact round trips,
 * tolerance of wrong or missing fields, the road hash, and storage under one preference key. The
 * tests start mostly from SmallRecord and often compare records through their JSON text, which
 * covers the written fields in one go. The expected text and the hash are literals tied to
 * SmallRecord's values, so editing that record means revisiting both.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Error.h"
#include "engine/core/Random.h"
#include "engine/platform/PreferenceStorage.h"
#include "game/race/GeneratedTrackData.h"
#include "game/race/TrackRecordPrefs.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

using drift::GeneratedTrackData;
using drift::TrackObjectsInstances;
using drift::TrackRecordPrefs;
using Part = GeneratedTrackData::TrackPartDataHolder;

namespace {

// Builds a new record on each call, so a test can alter its copy without touching the expected
// side.
GeneratedTrackData SmallRecord() {
    GeneratedTrackData r;
    r.trackLength = 1100;
    r.trackNum = 3;
    r.trackSettingsId = "track-02";
    r.botSettingsId = "bots-easy";
    r.gameMode = drift::GameMode::BonusLvl;
    // The flags are xMirrored, then finishDecoration: the bend is mirrored and the last straight
    // carries the finish.
    r.generatedTrack = {Part("straight-long", false, false), Part("bend-90", true, false), Part("straight-long", false, true)};
    r.decorPositions = {TrackObjectsInstances{"ResAB/Decorations/Rock", {{0.8f, 0, -12.25f}}, {33.3f}}};
    // Two positions but one rotation: the lists are written independently and nothing pads the
    // shorter one.
    r.objectsPositions = {TrackObjectsInstances{"ResAB/Props/Gem", {{1e-7f, 1234.5677f, -0.1f}, {6, 0, 1}}, {359.9f}}};
    r.ambientPresetId = "1";
    // Above 2147483647, so the seed survives only if it is written and read as unsigned or wider.
    r.generationSeed = 4000000000u;
    return r;
}

// Stricter than ==, which treats 0.0 and -0.0 as equal although their sign bits differ.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(GeneratedTrackDataTest, WritesKeysInFieldOrderAndFloatsInShortestForm) {
    // Whole floats keep a ".0" (1100.0) while integers do not (3), the game mode is written as its
    // number, and 1e-7f appears as 1e-07.
    EXPECT_EQ(drift::ToJsonText(SmallRecord()),
              R"({"trackLength":1100.0,"trackNum":3,"trackSettingsId":"track-02","botSettingsId":"bots-easy",)"
              R"("gameMode":3,"generatedTrack":[{"trackPartId":"straight-long","xMirrored":false,"finishDecoration":false},)"
              R"({"trackPartId":"bend-90","xMirrored":true,"finishDecoration":false},)"
              R"({"trackPartId":"straight-long","xMirrored":false,"finishDecoration":true}],)"
              R"("decorPositions":[{"prefabId":"ResAB/Decorations/Rock","positions":[{"x":0.8,"y":0.0,"z":-12.25}],"yRotations":[33.3]}],)"
              R"("objectsPositions":[{"prefabId":"ResAB/Props/Gem","positions":[{"x":1e-07,"y":1234.5677,"z":-0.1},{"x":6.0,"y":0.0,"z":1.0}],"yRotations":[359.9]}],)"
              R"("ambientPresetId":"1","generationSeed":4000000000})");
}

// The summary lines' "road": the same record gives the same hash on every build and platform.
TEST(GeneratedTrackDataTest, TheRoadHashIsPinned) {
    EXPECT_EQ(drift::RoadHash(SmallRecord()), "399e21cd49cb6239");
    GeneratedTrackData other = SmallRecord();
    // Only the seed differs, so this shows that the seed takes part in the hash.
    other.generationSeed = 1;
    EXPECT_NE(drift::RoadHash(other), drift::RoadHash(SmallRecord()));
}

TEST(GeneratedTrackDataTest, ReadsBackExactlyWhatWasWritten) {
    // A fixed seed repeats the same 20000 samples on every run, so a failing index can be
    // reproduced.
    engine::Random::Seed(11);
    GeneratedTrackData r = SmallRecord();
    TrackObjectsInstances many{"ResAB/Props/PillarRight", {}, {}};
    for (int i = 0; i < 20000; ++i) {
        // Scales run from 0.000001 to 100000, so x covers both very small and large magnitudes of
        // either sign.
        float scale = std::pow(10.f, engine::Random::Range(-6.f, 5.f));
        // Braces evaluate their elements left to right, so the random draws go to x, y and z in a
        // fixed order.
        many.positions.push_back({engine::Random::Range(-1.f, 1.f) * scale, engine::Random::Range(-1.f, 1.f),
                                  engine::Random::Range(-5000.f, 5000.f)});
        many.yRotations.push_back(engine::Random::Range(0.f, 360.f));
    }
    r.objectsPositions.push_back(many);
    r.ambientPresetId = "quote\" backslash\\ tab\t \u00e9\x01"; // escaped as JSON wants
    const std::string text = drift::ToJsonText(r);

    GeneratedTrackData back;
    drift::FromJsonText(text, back);
    // Writing the parsed record again must give the same text; the checks below then compare
    // fields directly, since a loss made while writing would show in both texts.
    EXPECT_EQ(drift::ToJsonText(back), text);
    EXPECT_EQ(back.generatedTrack, r.generatedTrack);
    EXPECT_EQ(back.gameMode, drift::GameMode::BonusLvl);
    EXPECT_EQ(back.ambientPresetId, r.ambientPresetId);
    EXPECT_EQ(back.generationSeed, 4000000000u);
    // The size is asserted first because the next line indexes entry 1, the one appended after
    // SmallRecord's own.
    ASSERT_EQ(back.objectsPositions.size(), 2u);
    const auto& got = back.objectsPositions[1];
    ASSERT_EQ(got.positions.size(), many.positions.size());
    for (size_t i = 0; i < many.positions.size(); ++i) {
        // Stops at the first differing sample instead of reporting thousands.
        ASSERT_TRUE(SameBits(got.positions[i].x, many.positions[i].x)) << i;
        ASSERT_TRUE(SameBits(got.positions[i].y, many.positions[i].y)) << i;
        ASSERT_TRUE(SameBits(got.positions[i].z, many.positions[i].z)) << i;
        ASSERT_TRUE(SameBits(got.yRotations[i], many.yRotations[i])) << i;
    }
}

TEST(GeneratedTrackDataTest, ABadFieldKeepsItsDefaultAndOnlyNonJsonIsUnreadable) {
    LogCapture log;
    GeneratedTrackData r;
    // Holds a string where a number belongs, a number where a flag belongs, a position without y,
    // an entry without yRotations and an unknown key.
    drift::FromJsonText(R"({"trackNum":"seven","trackLength":900,"generatedTrack":[{"trackPartId":"bend-45","xMirrored":1}],
                           "objectsPositions":[{"prefabId":"ResAB/Props/Gem","positions":[{"x":1,"z":2}]}],"extra":true})",
                        r);
    EXPECT_EQ(r.trackNum, 0);
    EXPECT_EQ(r.trackLength, 900.f);
    ASSERT_EQ(r.generatedTrack.size(), 1u);
    // The numeric 1 is not converted to true: xMirrored stays false, and the rest of the entry is
    // kept.
    EXPECT_EQ(r.generatedTrack[0], Part("bend-45", false, false));
    ASSERT_EQ(r.objectsPositions.size(), 1u);
    EXPECT_EQ(r.objectsPositions[0].positions[0], (engine::Vector3{1, 0, 2}));
    EXPECT_TRUE(r.objectsPositions[0].yRotations.empty());
    EXPECT_TRUE(log.Contains("trackNum"));
    // The logged name is the path to the field, with the array index, so a bad nested value can be
    // located.
    EXPECT_TRUE(log.Contains("generatedTrack[0].xMirrored"));

    EXPECT_THROW(drift::FromJsonText("{\"trackNum\":", r), engine::Error);
    // Well-formed JSON throws as well when its root is not an object.
    EXPECT_THROW(drift::FromJsonText("[1, 2]", r), engine::Error);
}

TEST(GeneratedTrackDataTest, PartEntriesCompareByIdAndMirroringAndNameTheirTemplate) {
    // The two parts differ only in finishDecoration, which SameAs ignores.
    EXPECT_TRUE(Part("uturn-180", true, false).SameAs(Part("uturn-180", true, true)));
    EXPECT_FALSE(Part("uturn-180", true, false).SameAs(Part("uturn-180", false, false)));
    EXPECT_FALSE(Part("bend-45", false, false).SameAs(Part("bend-90", false, false)));
    EXPECT_EQ(Part("s-bend", false, false).GetPrefPathById(), "ResAB/Roads/Completed/s-bend");
}

// Adds nothing to GameFixture; GoogleTest does not allow TEST and TEST_F in one suite, so the
// storage tests need their own name.
class TrackRecordPrefsTest : public GameFixture {
protected:
};

TEST_F(TrackRecordPrefsTest, StoresUnderTheKeyAndReadsBackOrNothing) {
    auto& prefs = engine::PreferenceStorage::Current();
    EXPECT_FALSE(TrackRecordPrefs::Load());
    prefs.SetString("currentTrackGeneratedData", "");
    EXPECT_FALSE(TrackRecordPrefs::Load());

    TrackRecordPrefs::Save(SmallRecord());
    // The stored string is exactly the ToJsonText output, with no wrapper around it.
    EXPECT_EQ(prefs.GetString("currentTrackGeneratedData"), drift::ToJsonText(SmallRecord()));
    auto loaded = TrackRecordPrefs::Load();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(drift::ToJsonText(*loaded), drift::ToJsonText(SmallRecord()));

    // Whatever else writes the key is what the next read gives.
    GeneratedTrackData other = SmallRecord();
    other.trackNum = 4;
    prefs.SetString("currentTrackGeneratedData", drift::ToJsonText(other));
    ASSERT_TRUE(TrackRecordPrefs::Load());
    EXPECT_EQ(TrackRecordPrefs::Load()->trackNum, 4);

    // Capturing starts after the successful loads, so the count of 2 belongs to the single Load
    // below.
    LogCapture log;
    prefs.SetString("currentTrackGeneratedData", "{broken");
    EXPECT_FALSE(TrackRecordPrefs::Load());
    EXPECT_EQ(log.Count("currentTrackGeneratedData"), 2) << "the failure, then where its copy was kept";
    EXPECT_EQ(log.entries()[0].level, engine::LogLevel::Error);
    // The unreadable text is kept unchanged under a numbered key, so a failed load does not lose
    // it.
    EXPECT_EQ(prefs.GetString("currentTrackGeneratedData.damaged.1"), "{broken");
}

} // namespace
