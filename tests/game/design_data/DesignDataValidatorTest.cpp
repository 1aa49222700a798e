/*
 * Checks the design-data validator and the shipped document it is meant for, from direct calls up
 * to the command-line tool. The shipped document is the base of most tests, taken as text, as a
 * JSON value that is copied and then damaged, or as typed records. The validator returns a list of
 * problems, and the tests mostly match severity and path, so its wording can change freely. The
 * last test runs the built tool through a shell and judges its exit code and output, so that
 * program must be built first.
 */
#include "game/design_data/DesignDataValidator.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

namespace drift {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string ASSETS = DRIFT_SOURCE_ASSETS;
// Built from ASSETS, so it has to stay below it: globals in one source file are initialised from
// top to bottom.
const std::string SHIPPED = ASSETS + "/DB/dictionaries.json";

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string and no error here, so the failure shows up later, when the text is parsed.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const json& Shipped() {
    // Parsed on the first call and shared by later ones. The reference is const, so a test that
    // wants to damage the document has to make its own copy first.
    static const json doc = json::parse(ReadText(SHIPPED));
    return doc;
}

// Goes through the game's own parser, not plain JSON, so it yields the typed records. A parse
// error fails the calling test but does not stop it. The message is read only on failure, when
// error is set.
JSONDataHolder ShippedRecords() {
    JSONDataHolder d;
    auto error = ParseDesignDocument(ReadText(SHIPPED), d);
    EXPECT_FALSE(error) << error->message;
    return d;
}

// Puts each problem on a line of its own for failure messages, so a failed check shows what the
// validator did report.
std::string Describe(const std::vector<DesignDataProblem>& problems) {
    std::string s;
    for (const auto& p : problems)
        s += std::string(DesignDataValidator::SeverityName(p.severity)) + " " + p.path + ": " + p.text + "\n";
    return s;
}

std::vector<DesignDataProblem> Only(const std::vector<DesignDataProblem>& problems,
                                    DesignDataSeverity severity) {
    std::vector<DesignDataProblem> out;
    std::copy_if(problems.begin(), problems.end(), std::back_inserter(out),
                 [&](const DesignDataProblem& p) { return p.severity == severity; });
    return out;
}

TEST(DesignDataValidator, ShippedDocumentHasNoErrors) {
    auto problems = DesignDataValidator(ASSETS).ValidateText(ReadText(SHIPPED));
    EXPECT_FALSE(DesignDataValidator::HasErrors(problems)) << Describe(problems);
    // Until the templates exist, the only warnings are missing templates.
    for (const auto& w : Only(problems, DesignDataSeverity::Warning))
        EXPECT_NE(w.text.find("no template"), std::string::npos) << w.path << ": " << w.text;
}

// What the game's economy and pacing ask of the shipped document.
TEST(DesignDataValidator, ShippedDocumentMeetsTheDesign) {
    JSONDataHolder d = ShippedRecords();

    ASSERT_GE(d.cars.size(), 8u);
    std::vector<CarMeta> cars = d.cars;
    // The rules below compare each car with the one before it, in guiNum order. Sorting a copy
    // means the document may list its cars in another order.
    std::sort(cars.begin(), cars.end(),
              [](const CarMeta& a, const CarMeta& b) { return a.guiNum < b.guiNum; });
    std::set<std::string> names;
    EXPECT_FLOAT_EQ(cars.front().baseScoresMult, 1.0f);
    for (std::size_t i = 0; i < cars.size(); ++i) {
        names.insert(cars[i].name);
        EXPECT_TRUE(cars[i].prefabPath.starts_with("ResAB/Cars/")) << cars[i].prefabPath;
        if (i == 0) continue;
        // Strictly greater, so two neighbours with the same cost, level or multiplier fail as
        // well. The first car has nothing before it and is skipped above.
        EXPECT_GT(cars[i].gemsCost, cars[i - 1].gemsCost) << cars[i].name;
        EXPECT_GT(cars[i].adCost, cars[i - 1].adCost) << cars[i].name;
        EXPECT_GT(cars[i].minLvl, cars[i - 1].minLvl) << cars[i].name;
        EXPECT_GT(cars[i].baseScoresMult, cars[i - 1].baseScoresMult) << cars[i].name;
    }
    // The set drops repeats, so a smaller count means that two cars share a name.
    EXPECT_EQ(names.size(), cars.size());
    EXPECT_EQ(d.commonSettings.unlockedByDefaultCarId, 1);
    // Car 1 is unlocked from the start, so the car offered to a novice for an ad has to be another
    // one.
    EXPECT_NE(d.commonSettings.carIdToGetForAdToNovice, 1);

    ASSERT_EQ(d.carUpgrades.size(), 3u);
    for (const CarUpgrade& u : d.carUpgrades) {
        EXPECT_GE(u.maxLvl, 5);
        EXPECT_LE(u.maxLvl, 10);
        // One entry for each level: maxLvl 5 needs exactly five prices, the -1 entries included.
        EXPECT_EQ(static_cast<int>(u.gemsPrices.size()), u.maxLvl);
        EXPECT_NE(std::find(u.gemsPrices.begin(), u.gemsPrices.end(), -1), u.gemsPrices.end());
        // Entries of -1 are passed over and the rest must rise, so 100, -1, 200 is fine and 100,
        // -1, 100 is not. Starting from 0 makes the first real price positive.
        int last = 0;
        for (int p : u.gemsPrices)
            if (p != -1) {
                EXPECT_GT(p, last);
                last = p;
            }
    }

    // Track 1 takes a new player 30-40 s: 1,000-1,400 m at the first car's speed; later tracks grow to
    // about twice that by track 30, still a race of under a minute with the first car.
    float previous = 0, first = 0;
    // The ranges are walked in document order, and that order matters twice: lengths may not
    // shrink from one range to the next, and the range starting at track 1 must set first before
    // the one holding track 30 uses it.
    for (const auto& h : d.trackSettingsByNum) {
        auto it = std::find_if(d.tracksSettings.begin(), d.tracksSettings.end(),
                               [&](const TrackGenerationSettings& t) { return t.id == h.trackSettingsId; });
        // An ASSERT and not an EXPECT, because the lines below dereference the iterator.
        ASSERT_NE(it, d.tracksSettings.end());
        if (h.minLvl == 1) {
            EXPECT_GE(it->trackLength, 1000);
            EXPECT_LE(it->trackLength, 1400);
            first = it->trackLength;
        }
        if (h.minLvl <= 30 && h.maxLvl >= 30) {
            // With a first track of 1,100 m, the range holding track 30 must be between 2,200 and
            // 2,400 m long.
            EXPECT_GE(it->trackLength, 2 * first);
            EXPECT_LE(it->trackLength, 2400);
        }
        EXPECT_GE(it->trackLength, previous);
        previous = it->trackLength;
    }
    const TrackBotsSettings& firstBots = d.trackBotsSettings.front();
    const TrackBotsSettings& lastBots = d.trackBotsSettings.back();
    // The longest gap between bots on the player's side must be shorter in the last settings than
    // in the first.
    EXPECT_LT(lastBots.distanceToSpawnBotsSameSideMax, firstBots.distanceToSpawnBotsSameSideMax);

    EXPECT_GE(d.trackParts.size(), 8u);
    for (const char* id : {"straight-long", "bend-45", "bend-90", "uturn-180", "s-bend"})
        EXPECT_TRUE(std::any_of(d.trackParts.begin(), d.trackParts.end(), [&](const TrackPartMeta& p) {
            return p.trackPartId == id;
        })) << id;
    EXPECT_GE(d.decorationSets.size(), 3u);
    for (const auto& set : d.decorationSets) {
        EXPECT_FALSE(set.ambientPresets.empty());
        for (const auto& o : set.decorationObjects)
            EXPECT_GE(o.minDistanceFromRoad, 12) << o.prefabName;
    }
}

// One way to damage the document and the problem it must cause. The patch edits the JSON in place,
// path is compared exactly, and severity can be left out of a row because most cases expect an
// error.
struct BrokenCase {
    const char* name;
    std::function<void(json&)> patch;
    const char* path; // the problem expected
    DesignDataSeverity severity = DesignDataSeverity::Error;
};

TEST(DesignDataValidator, BrokenDocumentsReportTheirProblemPath) {
    using S = DesignDataSeverity;
    // The rows address entries of the shipped document by index, so reordering that document can
    // break them. Renaming trackParts[4] to bend-45, for instance, is a duplicate reported at
    // index 4 only if the real bend-45 comes earlier, and the straight-long case needs that piece
    // at index 0.
    const std::vector<BrokenCase> cases = {
        {"wrong type", [](json& d) { d["cars"][0]["gemsCost"] = "many"; }, "cars[0].gemsCost"},
        {"wrong type of a list",
         [](json& d) {
             // The JSON library reads a braced pair that starts with a string as a key and its
             // value, so this is an object standing where a list is expected.
             d["trackParts"] = {{"trackPartId", "x"}};
         },
         "trackParts"},
        {"unknown key", [](json& d) { d["cars"][1]["gemCost"] = 10; }, "cars[1].gemCost", S::Warning},
        {"duplicate car id", [](json& d) { d["cars"][3]["id"] = d["cars"][1]["id"]; }, "cars[3].id"},
        {"duplicate track settings id",
         [](json& d) { d["tracksSettings"][2]["id"] = d["tracksSettings"][0]["id"]; },
         "tracksSettings[2].id"},
        {"duplicate bot settings id",
         [](json& d) { d["trackBotsSettings"][1]["id"] = d["trackBotsSettings"][0]["id"]; },
         "trackBotsSettings[1].id"},
        {"duplicate piece id", [](json& d) { d["trackParts"][4]["trackPartId"] = "bend-45"; },
         "trackParts[4].trackPartId"},
        {"duplicate colour id", [](json& d) { d["carColors"][1]["id"] = d["carColors"][0]["id"]; },
         "carColors[1].id"},
        {"duplicate upgrade type", [](json& d) { d["carUpgrades"][2]["type"] = 0; }, "carUpgrades[2].type"},
        {"missing upgrade type", [](json& d) { d["carUpgrades"].erase(1); }, "carUpgrades"},
        {"unknown upgrade type", [](json& d) { d["carUpgrades"][1]["type"] = 7; }, "carUpgrades[1].type"},
        {"negative price other than -1", [](json& d) { d["carUpgrades"][0]["gemsPrices"][1] = -5; },
         "carUpgrades[0].gemsPrices[1]"},
        {"unknown track settings id", [](json& d) { d["trackSettingsByNum"][3]["trackSettingsId"] = "nope"; },
         "trackSettingsByNum[3].trackSettingsId"},
        {"unknown bot settings id", [](json& d) { d["trackSettingsByNum"][0]["botSettingsId"] = "nope"; },
         "trackSettingsByNum[0].botSettingsId"},
        {"unknown default colour", [](json& d) { d["cars"][2]["defaultColorId"] = 4242; },
         "cars[2].defaultColorId"},
        {"unknown novice car", [](json& d) { d["commonSettings"]["carIdToGetForAdToNovice"] = 4242; },
         "commonSettings.carIdToGetForAdToNovice"},
        {"unknown default car", [](json& d) { d["commonSettings"]["unlockedByDefaultCarId"] = 4242; },
         "commonSettings.unlockedByDefaultCarId"},
        {"gap between ranges", [](json& d) { d["trackSettingsByNum"].erase(2); }, "trackSettingsByNum"},
        {"first track uncovered", [](json& d) { d["trackSettingsByNum"][0]["minLvl"] = 2; },
         "trackSettingsByNum"},
        {"ranges end before maxTrackNum",
         [](json& d) {
             // Both ends are set here so that the case doesn't depend on the shipped numbers: the
             // ranges stop at 100, the last track is 200, and tracks 101 to 200 have no settings.
             d["trackSettingsByNum"].back()["maxLvl"] = 100;
             d["trackScoresSettings"]["maxTrackNum"] = 200;
         },
         "trackSettingsByNum"},
        {"overlapping ranges", [](json& d) { d["trackSettingsByNum"][2]["minLvl"] = 3; },
         "trackSettingsByNum[2].minLvl"},
        {"empty range", [](json& d) { d["trackSettingsByNum"][1]["maxLvl"] = 0; },
         "trackSettingsByNum[1].maxLvl"},
        {"no track ranges", [](json& d) { d["trackSettingsByNum"] = json::array(); }, "trackSettingsByNum"},
        {"empty multiplier steps",
         [](json& d) { d["trackScoresSettings"]["trackNumsForTargetMult"] = json::array(); },
         "trackScoresSettings.trackNumsForTargetMult"},
        {"descending multiplier steps",
         [](json& d) {
             // The problem is placed at the entry that breaks the order: 8 follows 12, so it is
             // index 2 and not index 1. The star thresholds below work the same way.
             d["trackScoresSettings"]["trackNumsForTargetMult"] = {4, 12, 8};
         },
         "trackScoresSettings.trackNumsForTargetMult[2]"},
        {"one star threshold", [](json& d) { d["trackScoresSettings"]["scoresPartToStars"] = {0.5}; },
         "trackScoresSettings.scoresPartToStars"},
        {"descending star thresholds",
         [](json& d) {
             d["trackScoresSettings"]["scoresPartToStars"] = {0.9, 0.5};
         },
         "trackScoresSettings.scoresPartToStars[1]"},
        {"negative placement steps", [](json& d) { d["decorationSets"][1]["stepsToPlaceObjects"] = -1; },
         "decorationSets[1].stepsToPlaceObjects"},
        {"no straight-long piece", [](json& d) { d["trackParts"][0]["trackPartId"] = "straight-longer"; },
         "trackParts"},
        {"too few cars for bots", [](json& d) { d["cars"].erase(d["cars"].begin() + 2, d["cars"].end()); },
         "cars"},
        {"two cars sharing an id count once for bots",
         [](json& d) {
             // Three rows are left, but the third takes id 2. A repeated id has a path of its own,
             // cars[2].id here, so the exact match on "cars" proves that the bots' count looks at
             // distinct ids and not at rows.
             d["cars"].erase(d["cars"].begin() + 3, d["cars"].end());
             d["cars"][2]["id"] = 2;
         },
         "cars"},
        {"no star rewards", [](json& d) { d["tracksSettings"][1]["gemsRewardByStars"] = json::array(); },
         "tracksSettings[1].gemsRewardByStars"},
        {"no bonus star rewards", [](json& d) { d["trackBonusSettings"].erase("gemsRewardByStars"); },
         "trackBonusSettings.gemsRewardByStars"},
        {"zero gem spacing", [](json& d) { d["tracksSettings"][0]["gemsMinDistance"] = 0; },
         "tracksSettings[0].gemsMinDistance"},
        {"probability over 100", [](json& d) { d["trackBotsSettings"][2]["probabilityToChangeSide"] = 150; },
         "trackBotsSettings[2].probabilityToChangeSide"},
        {"zero bot gap", [](json& d) { d["trackBotsSettings"][0]["distanceToSpawnBotsSameSideMin"] = 0; },
         "trackBotsSettings[0].distanceToSpawnBotsSameSideMin"},
        {"colour out of range", [](json& d) { d["carColors"][0]["color"]["g"] = 2; }, "carColors[0].color.g"},
        {"template path leaving assets", [](json& d) { d["cars"][0]["prefabPath"] = "../../etc/passwd"; },
         "cars[0].prefabPath"},
        {"no decoration sets", [](json& d) { d["decorationSets"] = json::array(); }, "decorationSets"},
    };
    const DesignDataValidator validator(ASSETS);
    for (const BrokenCase& c : cases) {
        // A fresh copy for each case, otherwise the damage would add up and a later case could
        // pass because of an earlier patch.
        json doc = Shipped();
        c.patch(doc);
        // Written back to text so that the case takes the same way as a file, through parsing and
        // the check for unknown keys, which typed records could no longer show.
        auto problems = validator.ValidateText(doc.dump(2));
        // One matching problem is enough. A single patch may rightly cause several, so the others
        // are not counted against the case.
        bool found = std::any_of(problems.begin(), problems.end(), [&](const DesignDataProblem& p) {
            return p.path == c.path && p.severity == c.severity;
        });
        EXPECT_TRUE(found) << c.name << ": expected a " << DesignDataValidator::SeverityName(c.severity)
                           << " at " << c.path << ", got\n"
                           << Describe(problems);
        // A case that expects a warning must also leave the document free of errors, or a mere
        // misspelt key would block it.
        if (c.severity == DesignDataSeverity::Warning) {
            EXPECT_FALSE(DesignDataValidator::HasErrors(problems)) << c.name << "\n" << Describe(problems);
        }
    }
}

TEST(DesignDataValidator, SyntaxErrorGivesLineAndColumn) {
    auto problems = DesignDataValidator(ASSETS).ValidateText("{\n  \"cars\": [\n    {\"id\": 1\n  ]\n}");
    ASSERT_EQ(problems.size(), 1u) << Describe(problems);
    EXPECT_EQ(problems[0].severity, DesignDataSeverity::Error);
    EXPECT_EQ(problems[0].line, 4);
    EXPECT_EQ(problems[0].column, 3);
}

TEST(DesignDataValidator, MissingTemplatesAreWarningsPerReference) {
    testsupport::TempDir temp("validator-assets");
    const fs::path assets = temp.path;
    fs::create_directories(assets / "ResAB/Cars");
    fs::create_directories(assets / "ResAB/Roads/Completed");
    // An empty object is enough, since only the file's presence matters here. The stream is a
    // temporary that closes at the end of the statement, so the file is complete before the
    // validator looks for it.
    std::ofstream(assets / "ResAB/Cars/Car01.prefab.json") << "{}";
    std::ofstream(assets / "ResAB/Roads/Completed/straight-long.prefab.json") << "{}";

    // The validator is pointed at the temporary folder but given the shipped records. The first
    // car and the first piece have a template there and must stay silent; the second of each, and
    // the first decoration, have none and must be warned about under their own path.
    auto problems = DesignDataValidator(assets.string()).ValidateRecords(ShippedRecords());
    std::set<std::string> warned;
    for (const auto& p : Only(problems, DesignDataSeverity::Warning))
        warned.insert(p.path);
    EXPECT_FALSE(warned.count("cars[0].prefabPath"));
    EXPECT_TRUE(warned.count("cars[1].prefabPath"));
    EXPECT_FALSE(warned.count("trackParts[0].trackPartId"));
    EXPECT_TRUE(warned.count("trackParts[1].trackPartId"));
    EXPECT_TRUE(warned.count("decorationSets[0].decorationObjects[0].prefabName"));
}

TEST(DesignDataValidator, ReferencedTemplatesListEachPathOnce) {
    auto paths = DesignDataValidator::ReferencedTemplates(ShippedRecords());
    std::set<std::string> unique(paths.begin(), paths.end());
    // The list is compared with its own set: equal sizes mean that no path appears twice, even
    // when several records use the same template.
    EXPECT_EQ(unique.size(), paths.size());
    // The paths carry no .prefab.json ending; that belongs to the file on disk.
    EXPECT_TRUE(unique.count("ResAB/Cars/Car01"));
    EXPECT_TRUE(unique.count("ResAB/Roads/Completed/straight-long"));
    for (const auto& p : paths)
        EXPECT_TRUE(DesignDataValidator::IsSafeResourcePath(p)) << p;
    // Refused are an empty path, an absolute one, a step up to the parent folder on its own or in
    // the middle, and a backslash.
    for (const char* bad : {"", "/etc/passwd", "ResAB/../../x", "..", "ResAB\\Cars"})
        EXPECT_FALSE(DesignDataValidator::IsSafeResourcePath(bad)) << bad;
}

// The command as a designer runs it.
TEST(DesignDataValidatorTool, ExitCodes) {
    const std::string tool = std::string(DRIFT_BINARY_DIR) + "/tools/driftrails-tool";
    // Stops the test at once with a useful hint; otherwise each run below would fail with the
    // shell's own error.
    ASSERT_TRUE(fs::exists(tool)) << "build the driftrails-tool target first";
    testsupport::TempDir temp("validator-tool");
    const fs::path dir = temp.path;
    json broken = Shipped();
    broken["trackSettingsByNum"][0]["trackSettingsId"] = "nope";
    std::ofstream(dir / "broken.json") << broken.dump(2);
    std::ofstream(dir / "not-json.json") << "{\"cars\": [\n}";
    // Inputs that once aborted the tool: a number beyond a double, nesting deeper than any document.
    std::ofstream(dir / "huge-number.json") << "{\"cars\": [{\"gemsCost\": 1e999}]}";
    std::ofstream(dir / "deep.json") << std::string(100000, '[') << std::string(100000, ']');

    // Joins the error stream to the normal one, so a message is found whichever the tool writes
    // to. Each run replaces output, so a find() after it looks at the latest run alone.
    auto run = [&](const std::string& args, std::string& output) {
        auto r = testsupport::RunShell("'" + tool + "' " + args + " 2>&1");
        output = r.out;
        return r.exitCode;
    };
    std::string out;
    // With no file named, the tool has to find a document to check by itself. The exit codes
    // tested here are 0 for no errors, 1 for a document with errors or one that can't be read, and
    // 2 for a wrong command line.
    EXPECT_EQ(run("validate-data", out), 0) << out;
    EXPECT_NE(out.find("OK, 0 errors"), std::string::npos) << out;
    EXPECT_EQ(run("validate-data --assets '" + ASSETS + "' '" + SHIPPED + "'", out), 0) << out;
    EXPECT_EQ(run("validate-data '" + (dir / "broken.json").string() + "'", out), 1) << out;
    EXPECT_NE(out.find("error: trackSettingsByNum[0].trackSettingsId:"), std::string::npos) << out;
    EXPECT_EQ(run("validate-data '" + (dir / "not-json.json").string() + "'", out), 1) << out;
    EXPECT_NE(out.find("not-json.json:2:1: error:"), std::string::npos) << out;
    EXPECT_EQ(run("validate-data '" + (dir / "missing.json").string() + "'", out), 1) << out;
    for (const char* file : {"huge-number.json", "deep.json"}) {
        EXPECT_EQ(run("validate-data '" + (dir / file).string() + "'", out), 1) << file << ": " << out;
        EXPECT_NE(out.find(std::string(file) + ":1:"), std::string::npos) << out;
        // The JSON library starts its exception messages with this text, so finding it would mean
        // that a raw exception reached the user in place of the tool's own report.
        EXPECT_EQ(out.find("json.exception"), std::string::npos) << out;
    }
    // From here on the command line itself is wrong: an unknown option, two files, an unknown
    // command and no command at all.
    EXPECT_EQ(run("validate-data --frobnicate", out), 2) << out;
    EXPECT_NE(out.find("usage:"), std::string::npos) << out;
    EXPECT_EQ(run("validate-data a.json b.json", out), 2) << out;
    EXPECT_EQ(run("no-such-command", out), 2) << out;
    EXPECT_EQ(run("", out), 2) << out;
}

} // namespace
} // namespace drift
