/*
 * Feeds design documents to DB and checks what its lookups return, what it logs and whether
 * onLoadDictionaries fires. Most tests pass text straight to FinishLoadDictionaries, while the
 * resource tests go through LoadDictionariesFromResources, which reads from the process-wide
 * Resources root. A failed load must leave dataHolder null and the event silent. Lookups on a
 * loaded document fall back to some existing entry and log an error when the number or id can't be
 * resolved.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/content/Resources.h"
#include "game/design_data/DB.h"
#include "support/LogCapture.h"

using drift::DB;

namespace {

// Three ranges: a good one, one naming ids that do not exist, and a last one.
constexpr const char* kLookupDoc = R"({
  "trackSettingsByNum": [
    {"minLvl": 1, "maxLvl": 2, "trackSettingsId": "a", "botSettingsId": "bots-a"},
    {"minLvl": 3, "maxLvl": 5, "trackSettingsId": "missing", "botSettingsId": "bots-missing"},
    {"minLvl": 6, "maxLvl": 9, "trackSettingsId": "c", "botSettingsId": "bots-c"}
  ],
  "tracksSettings": [{"id": "a", "trackLength": 100}, {"id": "c", "trackLength": 300}],
  "trackBotsSettings": [{"id": "bots-a", "maxBotOnOneSide": 1}, {"id": "bots-c", "maxBotOnOneSide": 3}],
  "cars": [{"id": 3, "guiNum": 30}, {"id": 1, "guiNum": 10}, {"id": 2, "guiNum": 20}],
  "carUpgrades": [{"type": 2, "maxLvl": 3}, {"type": 0, "maxLvl": 5}, {"type": 2, "maxLvl": 9}]
})";

// Track 4 lies in the range 3 to 5, whose ids don't exist, so the first settings and first bots
// are returned. Tracks 0 and 10 lie in no range and get those of the last range instead.
TEST(DBTest, TrackNumberLookupsAndTheirFallbacks) {
    DB db;
    db.FinishLoadDictionaries(kLookupDoc);
    ASSERT_TRUE(db.initialized());
    struct Case {
        int track;
        std::string trackId, botsId;
        std::vector<std::string> errors;
    } cases[] = {
        {1, "a", "bots-a", {}},
        {9, "c", "bots-c", {}},
        {4, "a", "bots-a",
         {"GetTrackSettingsByNum cant find track settings with id = missing",
          "GetBotSettingsByTrackNum cant find bot settings with id = bots-missing"}},
        {0, "c", "bots-c",
         {"GetTrackSettingsByNum cant find track settings holder for num = 0",
          "GetBotSettingsByTrackNum cant find bot settings holder for num = 0"}},
        {10, "c", "bots-c", {"GetTrackSettingsByNum cant find track settings holder for num = 10"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("track " + std::to_string(c.track));
        // A new capture for each case keeps one track's messages from satisfying or spoiling the
        // checks of another.
        LogCapture log;
        const auto* track = db.GetTrackSettingsByNum(c.track);
        const auto* bots = db.GetBotSettingsByTrackNum(c.track);
        // Even a failed lookup must return a usable record, because the ids are read right after
        // this.
        ASSERT_TRUE(track && bots);
        EXPECT_EQ(track->id, c.trackId);
        EXPECT_EQ(bots->id, c.botsId);
        for (const auto& e : c.errors) EXPECT_TRUE(log.Contains(e)) << e;
        // Errors are counted by level, so a case that expects none fails on an error with any
        // wording, while lower levels are let through.
        int errors = 0;
        for (const auto& e : log.entries()) errors += e.level == engine::LogLevel::Error;
        if (c.errors.empty()) {
            EXPECT_EQ(errors, 0);
        }
    }
}

TEST(DBTest, CarsAndUpgrades) {
    DB db;
    db.FinishLoadDictionaries(kLookupDoc);
    std::vector<int> ids;
    for (const auto& car : db.GetGUISortedCars()) ids.push_back(car.id);
    // The guiNum values 10, 20 and 30 belong to ids 1, 2 and 3, while the document lists the cars
    // as 3, 1, 2.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(db.dataHolder()->cars[0].id, 3) << "sorting must copy, not reorder the catalogue";

    ASSERT_NE(db.GetCarUpgrade(drift::UpgradeType::Turbo), nullptr);
    // Type 2 appears twice, with maxLvl 3 and then 9; the earlier entry is the one returned.
    EXPECT_EQ(db.GetCarUpgrade(drift::UpgradeType::Turbo)->maxLvl, 3); // the first of its type
    // The document has no entry of this type, and unlike the track lookups this one has no
    // fallback.
    EXPECT_EQ(db.GetCarUpgrade(drift::UpgradeType::Wheels), nullptr);
    // The document has no commonSettings: they are there with their defaults.
    ASSERT_NE(db.GetCommonSettings(), nullptr);
    EXPECT_EQ(db.GetCommonSettings()->unlockedByDefaultCarId, 1);
}

TEST(DBTest, AnUnreadableDocumentIsLoggedAndLeavesNothingLoaded) {
    // The texts include one that breaks off inside a list and one that is valid JSON but has an
    // array as its root; both must fail the same way.
    for (std::string text : {"{\"cars\": [", "[1, 2]", "", "not json"}) {
        SCOPED_TRACE("document \"" + text + "\"");
        DB db;
        int raised = 0;
        // The listener is added before loading, since the event is raised during
        // FinishLoadDictionaries.
        db.onLoadDictionaries.Add([&] { ++raised; });
        LogCapture log;
        db.FinishLoadDictionaries(text);
        EXPECT_TRUE(log.Contains("Cant finish load dictionaries msg = "));
        EXPECT_FALSE(db.initialized());
        EXPECT_EQ(db.dataHolder(), nullptr);
        EXPECT_EQ(raised, 0);
        // Every lookup then says so instead of crashing.
        EXPECT_EQ(db.GetCommonSettings(), nullptr);
        // There is no first or last entry to fall back on here, so the track lookup returns null,
        // and the car list comes back empty.
        EXPECT_EQ(db.GetTrackSettingsByNum(1), nullptr);
        EXPECT_TRUE(db.GetGUISortedCars().empty());
        EXPECT_TRUE(log.Contains("DB.dataHolder == null!"));
    }
}

TEST(DBTest, AMissingResourceIsHandledLikeABrokenDocument) {
    auto previous = engine::Resources::Root();
    // The root is shared by the whole process, so the old value is kept and put back straight
    // after the load, before the checks.
    engine::Resources::SetRoot(std::filesystem::temp_directory_path() / "no-such-assets-folder");
    DB db;
    LogCapture log;
    db.LoadDictionariesFromResources();
    engine::Resources::SetRoot(previous);
    EXPECT_TRUE(log.Contains("LoadDictionariesFromResources!!"));
    // The missing resource ends in the same failure message as a broken document, with the
    // resource's path as the reason.
    EXPECT_TRUE(log.Contains("Cant finish load dictionaries msg = the text resource DB/dictionaries is missing"));
    EXPECT_FALSE(db.initialized());
}

TEST(DBTest, AThrowingListenerDoesNotUndoTheLoad) {
    DB db;
    int after = 0;
    db.onLoadDictionaries.Add([] { throw std::runtime_error("listener failed"); });
    // This listener is added after the throwing one, so it counts only if the exception is caught
    // per listener and the rest are still called.
    db.onLoadDictionaries.Add([&] { ++after; });
    LogCapture log;
    // An empty object is a valid document; its absent sections don't make the load fail.
    db.FinishLoadDictionaries("{}");
    EXPECT_TRUE(db.initialized());
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.Contains("listener failed"));
    // The listener's exception must be logged as its own problem and not be taken for a parse
    // failure, which would leave the DB unloaded.
    EXPECT_FALSE(log.Contains("Cant finish load dictionaries"));
}

TEST(DBTest, TheShippedDocumentLoads) {
    engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
    DB db;
    int raised = 0;
    db.onLoadDictionaries.Add([&] { ++raised; });
    db.LoadDictionariesFromResources();
    ASSERT_TRUE(db.initialized());
    EXPECT_EQ(raised, 1);
    auto cars = db.GetGUISortedCars();
    ASSERT_FALSE(cars.empty());
    // Equal neighbours are allowed here: the order must not fall, but guiNum need not be unique
    // for this check.
    for (size_t i = 1; i < cars.size(); ++i) EXPECT_LE(cars[i - 1].guiNum, cars[i].guiNum);
    EXPECT_NE(db.GetTrackSettingsByNum(1), nullptr);
}

} // namespace
