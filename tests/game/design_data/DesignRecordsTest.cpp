/*
 * Checks how a JSON design document becomes the game's records, and what happens to input that is
 * missing, wrongly typed, unknown or broken. Parse sends a text through ParseDesignDocument and
 * hands the filled JSONDataHolder to the assertions, while LogCapture records the warnings raised
 * on the way. The rule behind the cases is that only text which is not a JSON object makes parsing
 * fail; a bad value inside one costs a warning and leaves that field at its default. The last
 * tests call the position, price and path helpers directly.
 */
#include "game/design_data/DesignRecords.h"

#include "engine/core/Log.h"
#include "game/design_data/JsonFieldReader.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace drift {
namespace {

// Collects the warnings logged while it lives.
class LogCapture {
public:
    // The listener keeps this object's address, so it has to be removed in the destructor.
    // Messages logged before this point are not seen.
    LogCapture() {
        id = engine::Log::AddListener(
            [this](engine::LogLevel level, const std::string& m, const std::string&) {
                if (level == engine::LogLevel::Warning) warnings.push_back(m);
            });
    }
    ~LogCapture() { engine::Log::RemoveListener(id); }
    // Matches any part of a warning, so a test can look for a field's path without fixing the rest
    // of the wording.
    bool Mentions(const std::string& text) const {
        for (const auto& w : warnings)
            if (w.find(text) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> warnings;

private:
    int id;
};

// A parse error marks the test as failed but does not end it; the caller still gets whatever data
// holds. error->message is read only when the check fails, that is, when there is an error to
// read.
JSONDataHolder Parse(const std::string& text) {
    JSONDataHolder data;
    auto error = ParseDesignDocument(text, data);
    EXPECT_FALSE(error) << error->message;
    return data;
}

TEST(DesignRecords, EmptyDocumentGivesTheDocumentedDefaults) {
    LogCapture log;
    JSONDataHolder d = Parse("{}");
    // A missing key is normal input, so it must not cause a warning.
    EXPECT_TRUE(log.warnings.empty());
    EXPECT_TRUE(d.cars.empty());
    EXPECT_TRUE(d.trackSettingsByNum.empty());

    const CommonSettings& c = d.commonSettings;
    EXPECT_EQ(c.unlockedByDefaultCarId, 1);
    EXPECT_EQ(c.afterRaceWatchAdMultiplyer, 3);
    EXPECT_EQ(c.raceFinishedHardMoneyReward, 30);
    EXPECT_FLOAT_EQ(c.noThanksDelayButton, 1.5f);
    EXPECT_EQ(c.bonusLvlEveryLvl, 5);
    EXPECT_EQ(c.carIdToGetForAdToNovice, 0);
    EXPECT_EQ(c.assetBundlesVersion, 1);

    const TrackScoresSettings& s = d.trackScoresSettings;
    EXPECT_FLOAT_EQ(s.scoresPerMeter, 5);
    EXPECT_FLOAT_EQ(s.scoresPerAction, 50);
    EXPECT_FLOAT_EQ(s.trackLengthDelta, -30);
    EXPECT_FLOAT_EQ(s.targetActionCount, 8);
    EXPECT_FLOAT_EQ(s.trackMultIncreaseStep, 0.2f);
    EXPECT_EQ(s.tracksCountForNewStep, 5);
    EXPECT_EQ(s.maxTrackNum, 740);

    EXPECT_FLOAT_EQ(d.trackBonusSettings.wallsAndPillarsMinDistance, 100);
    EXPECT_FLOAT_EQ(d.trackBonusSettings.gemsMaxDistance, 50);
}

// An entry that is present but incomplete starts from its record's defaults, not from zero. The
// bot entry sets only id and maxBotOnOneSide, yet minDistanceToPlayerToChangeLine still reads 40.
TEST(DesignRecords, MissingKeysInListEntriesKeepTheirDefaults) {
    JSONDataHolder d = Parse(R"({
        "cars": [{"id": 7, "name": "Seven"}],
        "trackBotsSettings": [{"id": "b", "maxBotOnOneSide": 3}],
        "tracksSettings": [{"id": "t", "trackLength": 1200}],
        "decorationSets": [{"decorationObjects": [{"prefabName": "ResAB/Decorations/Rock"}]}],
        "carColors": [{"id": 4, "color": {"r": 0.5}}]
    })");
    ASSERT_EQ(d.cars.size(), 1u);
    EXPECT_EQ(d.cars[0].id, 7);
    EXPECT_EQ(d.cars[0].name, "Seven");
    EXPECT_FLOAT_EQ(d.cars[0].baseScoresMult, 1);
    EXPECT_EQ(d.cars[0].gemsCost, 0);

    // at(0) throws on an empty list, so a section that was not read fails the test instead of
    // being read past its end.
    const TrackBotsSettings& b = d.trackBotsSettings.at(0);
    EXPECT_EQ(b.maxBotOnOneSide, 3);
    EXPECT_FLOAT_EQ(b.minDistanceToPlayerToChangeLine, 40);
    EXPECT_FLOAT_EQ(b.probabilityToChangeSide, 50);
    EXPECT_FLOAT_EQ(b.distanceToSpawnFirstBotFirstLvl, 140);
    EXPECT_FLOAT_EQ(b.distanceToSpawnBotsOtherSideMax, 55);
    EXPECT_FLOAT_EQ(b.directBotsMaxSpeedPart, 0.6f);

    const TrackGenerationSettings& t = d.tracksSettings.at(0);
    EXPECT_FLOAT_EQ(t.trackLength, 1200);
    EXPECT_FLOAT_EQ(t.wallsAndPillarsMaxDistance, 200);
    EXPECT_FLOAT_EQ(t.gemsMinDistance, 30);
    EXPECT_FLOAT_EQ(t.zombieMaxDistance, 50);

    const DecorationSetMeta& set = d.decorationSets.at(0);
    EXPECT_FLOAT_EQ(set.weight, 10);
    EXPECT_EQ(set.stepsToPlaceObjects, 500);
    EXPECT_EQ(set.decorationObjects.at(0).prefabName, "ResAB/Decorations/Rock");

    // A colour's missing components keep the record's default, which is all zero (alpha included).
    EXPECT_EQ(d.carColors.at(0).color, (engine::Color{0.5f, 0, 0, 0}));
}

TEST(DesignRecords, WrongTypedKeysKeepDefaultsAndAreLoggedWithTheirPath) {
    LogCapture log;
    JSONDataHolder d = Parse(R"({
        "commonSettings": {"unlockedByDefaultCarId": "two", "bonusLvlEveryLvl": 4, "noThanksDelayButton": true},
        "cars": [{"id": 1, "gemsCost": 2.5, "name": 12, "baseScoresMult": 2}, {"id": 2, "minLvl": 3.0}],
        "carUpgrades": [{"type": 1, "gemsPrices": [10, "x", 30]}],
        "trackParts": [{"trackPartId": "straight-long", "canBeXMirrored": 1}],
        "trackScoresSettings": {"maxTrackNum": 99999999999},
        "decorationSets": "none"
    })");
    // logged is false only for cars[1].minLvl: 3.0 has no fraction and is taken as 3, while the
    // 2.5 given for gemsCost is refused rather than rounded.
    struct Case {
        const char* path;
        bool logged;
    };
    // The ": " added to each path pins its end. Without it, a warning about some key below
    // decorationSets would also satisfy the case for decorationSets itself.
    for (const Case& c :
         {Case{"commonSettings.unlockedByDefaultCarId", true},
          Case{"commonSettings.noThanksDelayButton", true}, Case{"cars[0].gemsCost", true},
          Case{"cars[0].name", true}, Case{"carUpgrades[0].gemsPrices[1]", true},
          Case{"trackParts[0].canBeXMirrored", true}, Case{"trackScoresSettings.maxTrackNum", true},
          Case{"decorationSets", true}, Case{"cars[1].minLvl", false}})
        EXPECT_EQ(log.Mentions(c.path + std::string(": ")), c.logged) << c.path;

    EXPECT_EQ(d.commonSettings.unlockedByDefaultCarId, 1);
    EXPECT_EQ(d.commonSettings.bonusLvlEveryLvl, 4); // its neighbours still read
    EXPECT_FLOAT_EQ(d.commonSettings.noThanksDelayButton, 1.5f);
    EXPECT_EQ(d.cars[0].gemsCost, 0);
    // The number 12 is not turned into the text "12"; the name stays empty.
    EXPECT_EQ(d.cars[0].name, "");
    EXPECT_FLOAT_EQ(d.cars[0].baseScoresMult, 2); // an integer is a fine float
    EXPECT_EQ(d.cars[1].minLvl, 3);               // 3.0 is an integer written the long way
    // A bad list element keeps its place, so level 3 still costs 30.
    EXPECT_EQ(d.carUpgrades[0].gemsPrices, (std::vector<int>{10, 0, 30}));
    EXPECT_FALSE(d.trackParts[0].canBeXMirrored);
    // 99999999999 is a valid JSON number but lies beyond a 32-bit integer. It is refused like a
    // wrong type, not cut down to fit.
    EXPECT_EQ(d.trackScoresSettings.maxTrackNum, 740);
    EXPECT_TRUE(d.decorationSets.empty());
}

TEST(DesignRecords, EnumerationsAreIntegersAndColoursAreRgbaObjects) {
    JSONDataHolder d = Parse(R"({
        "carUpgrades": [{"type": 2, "maxLvl": 5}, {"type": 0}, {"type": 9}],
        "carColors": [{"id": 3, "color": {"r": 0.25, "g": 0.5, "b": 0.75, "a": 1}}]
    })");
    EXPECT_EQ(d.carUpgrades[0].type, UpgradeType::Turbo);
    EXPECT_EQ(d.carUpgrades[1].type, UpgradeType::Engine);
    EXPECT_EQ(static_cast<int>(d.carUpgrades[2].type), 9); // kept as is; the validator flags it
    // The outer parentheses are needed: without them the commas inside the braces would split the
    // macro's arguments.
    EXPECT_EQ(d.carColors[0].color, (engine::Color{0.25f, 0.5f, 0.75f, 1}));

    // Created after the first parse, so only the second document's warnings count. An enumeration
    // given by name and a colour given as an array are both refused.
    LogCapture log;
    Parse(R"({"carUpgrades": [{"type": "Turbo"}], "carColors": [{"color": [1, 0, 0, 1]}]})");
    EXPECT_TRUE(log.Mentions("carUpgrades[0].type"));
    EXPECT_TRUE(log.Mentions("carColors[0].color"));
}

// gemCost is one letter short of the real key gemsCost. By default such a slip passes silently and
// the price keeps its default; a strict reader reports it.
TEST(DesignRecords, UnknownKeysAreIgnoredUnlessAskedFor) {
    const std::string text = R"({"cars": [{"id": 1, "gemCost": 5}], "extra": 1})";
    JsonFieldReader quiet("test", false);
    JSONDataHolder d;
    ASSERT_FALSE(ParseDesignDocument(text, d, quiet));
    EXPECT_TRUE(quiet.Issues().empty());

    JsonFieldReader strict("test", false);
    strict.SetReportUnknownKeys(true);
    ASSERT_FALSE(ParseDesignDocument(text, d, strict));
    std::vector<std::string> paths;
    for (const auto& i : strict.Issues()) {
        EXPECT_EQ(i.kind, JsonReadIssueKind::UnknownKey);
        paths.push_back(i.path);
    }
    // Comparing whole lists fixes order and count too: the nested key comes before the top-level
    // one, and the known keys cars and id are not reported.
    EXPECT_EQ(paths, (std::vector<std::string>{"cars[0].gemCost", "extra"}));
}

TEST(DesignRecords, OnlyTextThatIsNotAJsonObjectFails) {
    JSONDataHolder d;
    // 9 differs from the default of 5, so the last check can tell an untouched holder from one
    // that was reset.
    d.commonSettings.bonusLvlEveryLvl = 9;
    auto error = ParseDesignDocument("{\n  \"cars\": [\n    {\"id\": 1,}\n  ]\n}", d);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 3);
    EXPECT_EQ(error->column, 14); // the "}" where a key should be
    EXPECT_NE(error->message.find("line 3, column 14"), std::string::npos) << error->message;
    EXPECT_EQ(d.commonSettings.bonusLvlEveryLvl, 9); // untouched on failure

    // The array and the bare string are valid JSON, yet they fail as well, because the top level
    // has to be an object.
    for (const char* text : {"", "[1, 2]", "\"dictionaries\"", "{\"cars\": "}) {
        JSONDataHolder other;
        EXPECT_TRUE(ParseDesignDocument(text, other)) << text;
    }
}

// Each of the two letters takes two bytes but one column. The closing quote is the 13th character
// and x the 15th; counting bytes would give 15 and 17.
TEST(DesignRecords, ParseErrorPositionCountsCharactersNotBytes) {
    int line, column;
    const std::string text = "{\"name\": \"Ёж\" x"; // two 2-byte letters before the closing quote
    JsonTextPosition(text, text.find("\" x"), line, column);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 13);
    JsonTextPosition(text, text.find('x'), line, column);
    EXPECT_EQ(column, 15);
    JsonTextPosition("a\nbc\n", 5, line, column); // end of text, after the last newline
    EXPECT_EQ(line, 3);
    EXPECT_EQ(column, 1);
}

// Levels count from 1, so level n reads gemsPrices[n - 1]: level 2 costs 80. Levels outside the
// list, here -1, 0 and 5, give 0, while a stored -1 is returned unchanged.
TEST(DesignRecords, UpgradePriceByLevel) {
    CarUpgrade u;
    u.gemsPrices = {40, 80, -1, 150};
    struct Case {
        int lvl, price;
    };
    for (Case c : {Case{-1, 0}, Case{0, 0}, Case{1, 40}, Case{2, 80}, Case{3, -1}, Case{4, 150}, Case{5, 0}})
        EXPECT_EQ(u.GetGemsPriceForLvl(c.lvl), c.price) << "level " << c.lvl;
}

TEST(DesignRecords, PiecePrefabPath) {
    // The path is a fixed folder followed by the id, with no file extension.
    EXPECT_EQ(TrackPartMeta::GetPrefabPathById("bend-90"), "ResAB/Roads/Completed/bend-90");
}

} // namespace
} // namespace drift
