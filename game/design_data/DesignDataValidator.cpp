/*
 * Checks a design document and collects what is wrong with it as a list of problems, each with a
 * path, a severity and a text, instead of stopping at the first bad record. ValidateText parses
 * the text, turns the reader's field issues into problems and passes the records to
 * ValidateRecords, where a Checker walks them section by section and follows the ids that link one
 * list to another. The records are only read, never corrected. NothingToRaceOn is a much shorter
 * test that DB runs while loading, to refuse a document no race can be built from.
 */
#include "game/design_data/DesignDataValidator.h"

#include "game/design_data/JsonFieldReader.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

namespace drift {

namespace {

using Problems = std::vector<DesignDataProblem>;

std::string Child(const std::string& path, std::string_view key) {
    return JsonFieldReader::Child(path, key);
}
std::string Element(const std::string& path, std::size_t i) {
    return JsonFieldReader::Element(path, i);
}

std::string Num(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

std::string Quote(const std::string& s) {
    return "\"" + s + "\"";
}

// Gives "track 5" for a single track and "tracks 5-8" for a range.
std::string Tracks(std::int64_t from, std::int64_t to) {
    return from == to ? "track " + std::to_string(from)
                      : "tracks " + std::to_string(from) + "-" + std::to_string(to);
}

std::string TracksAre(std::int64_t from, std::int64_t to) {
    return Tracks(from, to) + (from == to ? " is" : " are");
}

// Takes a plain int because the number in a document may match no enumerator. Null means unknown,
// and CheckUpgrades uses it as its test for that.
const char* UpgradeName(int type) {
    switch (type) {
    case static_cast<int>(UpgradeType::Engine):
        return "Engine";
    case static_cast<int>(UpgradeType::Wheels):
        return "Wheels";
    case static_cast<int>(UpgradeType::Turbo):
        return "Turbo";
    }
    return nullptr;
}

// One pass over the records. It keeps references to the assets folder and the output list, so both
// must outlive it; ValidateRecords creates it as a temporary for a single Run.
class Checker {
public:
    Checker(const std::string& assetsDir_, Problems& out_) : assetsDir(assetsDir_), out(out_) {}

    void Error(const std::string& path, std::string text) {
        out.push_back({path, DesignDataSeverity::Error, std::move(text)});
    }
    void Warning(const std::string& path, std::string text) {
        out.push_back({path, DesignDataSeverity::Warning, std::move(text)});
    }

    // The order of the calls is the order of the report. No check depends on an earlier one having
    // passed, so one broken section does not hide problems in the next. The bonus track's settings
    // are a single record and go through the same check as the entries of tracksSettings.
    void Run(const JSONDataHolder& d) {
        CheckCars(d);
        CheckCommonSettings(d);
        CheckDailyChallenge(d);
        CheckUpgrades(d);
        CheckColors(d);
        CheckBonusSettings(d);
        CheckTrackRanges(d);
        CheckTrackSettingsList(d);
        CheckTrackSettings(d.trackBonusSettings, "trackBonusSettings");
        CheckBots(d);
        CheckScores(d);
        CheckTrackParts(d);
        CheckDecorations(d);
    }

private:
    // Reports an id that an earlier entry of the same list already has.
    template <class Id>
    void CheckUnique(std::map<Id, std::size_t>& seen, const Id& id, std::size_t index,
                     const std::string& listPath, const std::string& idPath, const std::string& shownId) {
        // emplace leaves an existing entry alone, so the map keeps the first index: if entries 0,
        // 2 and 5 share an id, both 2 and 5 are reported as duplicates of 0.
        auto [it, inserted] = seen.emplace(id, index);
        if (!inserted)
            Error(idPath, "duplicate id " + shownId + " (first in " + Element(listPath, it->second) +
                              "); lookups only find the first");
    }

    // Goes from cheap to costly and stops at the first failure: an empty path, a malformed path,
    // then a missing file. The first two are errors, while a missing file is only a warning.
    void CheckTemplate(const std::string& path, const std::string& resource) {
        if (resource.empty()) return Error(path, "no template path");
        if (!DesignDataValidator::IsSafeResourcePath(resource))
            return Error(path, Quote(resource) + " is not a resource path inside assets/ (it must not be "
                                                 "absolute or contain \"..\" or a backslash)");
        // Without an assets folder only the form of the path can be checked.
        if (assetsDir.empty()) return;
        // The error_code overload does not throw; a file that cannot be examined counts as
        // missing.
        std::error_code ec;
        std::filesystem::path file = std::filesystem::path(assetsDir) / (resource + ".prefab.json");
        if (!std::filesystem::is_regular_file(file, ec))
            Warning(path, "no template " + resource + ".prefab.json under assets/");
    }

    void NotNegative(const std::string& path, float v) {
        if (v < 0) Error(path, Num(v) + " must not be negative");
    }
    // Written as !(v > 0) so that NaN is reported as well. The reason given by the caller ends the
    // message.
    void Positive(const std::string& path, float v, const std::string& why) {
        if (!(v > 0)) Error(path, Num(v) + " must be above 0: " + why);
    }
    // Equal limits are accepted. The problem is placed on the upper key: a minimum of 10 with a
    // maximum of 5 reads "5 is below gemsMinDistance 10" at gemsMaxDistance.
    void Range(const std::string& path, float min, float max, std::string_view minKey,
               std::string_view maxKey, DesignDataSeverity severity = DesignDataSeverity::Error) {
        if (max < min)
            out.push_back({Child(path, maxKey), severity,
                           Num(max) + " is below " + std::string(minKey) + " " + Num(min)});
    }

    // Checks the car list along with its links to colours and templates. Duplicate ids are errors
    // because lookups go by id; shared garage positions and names are only warnings.
    void CheckCars(const JSONDataHolder& d) {
        if (d.cars.empty()) Error("cars", "the car catalogue is empty");
        std::set<int> colorIds;
        for (const auto& c : d.carColors)
            colorIds.insert(c.id);
        // The maps remember where a value was first used. The size of ids is also the number of
        // distinct cars for the bot rule at the end: four cars with ids 1, 1, 2 and 2 count as two
        // and fail it.
        std::map<int, std::size_t> ids, guiNums;
        std::map<std::string, std::size_t> names;
        for (std::size_t i = 0; i < d.cars.size(); ++i) {
            const CarMeta& car = d.cars[i];
            std::string p = Element("cars", i);
            CheckUnique(ids, car.id, i, "cars", Child(p, "id"), std::to_string(car.id));
            auto [g, newGui] = guiNums.emplace(car.guiNum, i);
            if (!newGui)
                Warning(Child(p, "guiNum"), "guiNum " + std::to_string(car.guiNum) + " is also used by " +
                                                Element("cars", g->second) +
                                                "; their order in the garage and shop is not defined");
            // A nameless car is not entered in names, so two of them give two "no name" warnings
            // and no duplicate.
            if (car.name.empty())
                Warning(Child(p, "name"), "the car has no name");
            else if (auto [n, newName] = names.emplace(car.name, i); !newName)
                Warning(Child(p, "name"),
                        "name " + Quote(car.name) + " is also used by " + Element("cars", n->second));
            NotNegative(Child(p, "gemsCost"), float(car.gemsCost));
            NotNegative(Child(p, "adCost"), float(car.adCost));
            NotNegative(Child(p, "minLvl"), float(car.minLvl));
            Positive(Child(p, "baseScoresMult"), car.baseScoresMult, "it multiplies every score of the car");
            if (!colorIds.count(car.defaultColorId))
                Error(Child(p, "defaultColorId"),
                      "colour id " + std::to_string(car.defaultColorId) + " is not in carColors");
            CheckTemplate(Child(p, "prefabPath"), car.prefabPath);
        }
        // A bot never takes the player's car nor the previous bot's car, so two ids are always excluded.
        if (!d.cars.empty() && ids.size() < 3)
            Error("cars",
                  "bots need at least 3 cars with distinct ids (a bot never uses the player's car or the "
                  "previous bot's car), found " +
                      std::to_string(ids.size()));
    }

    // Reports a car id that no entry in cars has. With an empty catalogue any id fails, in
    // addition to the error for the empty list.
    void CarReference(const JSONDataHolder& d, const std::string& path, int carId) {
        bool found =
            std::any_of(d.cars.begin(), d.cars.end(), [&](const CarMeta& c) { return c.id == carId; });
        if (!found) Error(path, "car id " + std::to_string(carId) + " is not in cars");
    }

    // Checks that the daily race names an existing car and colour, upgrade levels that can be
    // reached and a track number that is not a bonus level.
    void CheckDailyChallenge(const JSONDataHolder& d) {
        const DailyChallengeSettings& s = d.dailyChallenge;
        CarReference(d, "dailyChallenge.carId", s.carId);
        bool color = false;
        for (const auto& c : d.carColors) color = color || c.id == s.colorId;
        if (!color) Error("dailyChallenge.colorId", "colour id " + std::to_string(s.colorId) + " is not in carColors");
        // The order must follow the UpgradeType numbers, because the loop below compares the
        // position k with the type of an upgrade.
        const std::pair<const char*, int> levels[] = {{"engineLvl", s.engineLvl}, {"wheelsLvl", s.wheelsLvl}, {"turboLvl", s.turboLvl}};
        for (int k = 0; k < 3; ++k) {
            const std::string path = std::string("dailyChallenge.") + levels[k].first;
            // -1 means that no upgrade of this type is listed. Only a negative level is then
            // reported, since there is no upper limit to compare with; CheckUpgrades reports the
            // missing type itself.
            int max = -1;
            for (const auto& u : d.carUpgrades)
                if (static_cast<int>(u.type) == k) max = u.maxLvl;
            // With maxLvl 5, levels 0 to 5 pass and 6 is reported. The inner std::max keeps the -1
            // marker out of the message.
            if (levels[k].second < 0 || (max >= 0 && levels[k].second > max))
                Error(path, std::to_string(levels[k].second) + " is not an upgrade level (0 to " + std::to_string(std::max(max, 0)) + ")");
        }
        // Zero turns bonus levels off, so it must be ruled out before the remainder is taken, as
        // dividing by it is undefined. With 5, track 10 is a bonus level and is refused, while
        // track 11 passes.
        const int every = d.commonSettings.bonusLvlEveryLvl;
        if (s.trackSettingsNum < 1)
            Error("dailyChallenge.trackSettingsNum", std::to_string(s.trackSettingsNum) + " is not a track number");
        else if (every > 0 && s.trackSettingsNum % every == 0)
            Error("dailyChallenge.trackSettingsNum",
                  std::to_string(s.trackSettingsNum) + " is a bonus level; the daily road takes a race track's settings");
        NotNegative("dailyChallenge.rewardGems", float(s.rewardGems));
        NotNegative("dailyChallenge.newBestBonusGems", float(s.newBestBonusGems));
    }

    // Checks the two car references and the reward numbers. A video multiplier below 1 still
    // works, only against the player, so it is a warning.
    void CheckCommonSettings(const JSONDataHolder& d) {
        const CommonSettings& s = d.commonSettings;
        CarReference(d, "commonSettings.unlockedByDefaultCarId", s.unlockedByDefaultCarId);
        CarReference(d, "commonSettings.carIdToGetForAdToNovice", s.carIdToGetForAdToNovice);
        if (s.bonusLvlEveryLvl < 0)
            Error("commonSettings.bonusLvlEveryLvl",
                  std::to_string(s.bonusLvlEveryLvl) + " must not be negative (0 turns bonus levels off)");
        NotNegative("commonSettings.raceFinishedHardMoneyReward", float(s.raceFinishedHardMoneyReward));
        NotNegative("commonSettings.noThanksDelayButton", s.noThanksDelayButton);
        if (s.afterRaceWatchAdMultiplyer < 1)
            Warning("commonSettings.afterRaceWatchAdMultiplyer",
                    std::to_string(s.afterRaceWatchAdMultiplyer) +
                        " pays less for watching the video than for not");
    }

    void CheckUpgrades(const JSONDataHolder& d) {
        // Holds only known types, each with its first index. Unknown ones are reported before they
        // get here, so the closing loop can tell which of the three are missing.
        std::map<int, std::size_t> types;
        for (std::size_t i = 0; i < d.carUpgrades.size(); ++i) {
            const CarUpgrade& u = d.carUpgrades[i];
            std::string p = Element("carUpgrades", i);
            int type = static_cast<int>(u.type);
            const char* name = UpgradeName(type);
            if (!name) {
                Error(Child(p, "type"),
                      "unknown upgrade type " + std::to_string(type) + " (0 Engine, 1 Wheels, 2 Turbo)");
            } else if (auto [it, inserted] = types.emplace(type, i); !inserted) {
                Error(Child(p, "type"), std::string("duplicate upgrade type ") + name + " (first in " +
                                            Element("carUpgrades", it->second) + "); only the first is used");
            }
            if (u.maxLvl < 0) Error(Child(p, "maxLvl"), std::to_string(u.maxLvl) + " must not be negative");
            // Made signed so that it compares correctly with a negative maxLvl, which would turn
            // into a huge number next to a size_t. Three prices with maxLvl 5 leave levels 4 and 5
            // free; six prices leave one that is never used.
            int prices = static_cast<int>(u.gemsPrices.size());
            if (prices < u.maxLvl)
                Warning(Child(p, "gemsPrices"), std::to_string(prices) + " prices for maxLvl " +
                                                    std::to_string(u.maxLvl) +
                                                    ": the levels past the list are free");
            else if (prices > u.maxLvl)
                Warning(Child(p, "gemsPrices"), std::to_string(prices) + " prices for maxLvl " +
                                                    std::to_string(u.maxLvl) +
                                                    ": the prices past it are never used");
            // Zero and the video price are accepted; anything lower is an error on its own
            // element.
            for (std::size_t k = 0; k < u.gemsPrices.size(); ++k)
                if (u.gemsPrices[k] < CarUpgrade::WATCH_VIDEO_PRICE)
                    Error(Element(Child(p, "gemsPrices"), k),
                          "price " + std::to_string(u.gemsPrices[k]) +
                              ": the only negative price is -1 (the level is bought with a video)");
            NotNegative(Child(p, "carMultiplierPerLvlIncrement"), u.carMultiplierPerLvlIncrement);
        }
        // The bounds must stay within what UpgradeName knows, because its null result cannot be
        // joined to a string.
        for (int type = 0; type <= 2; ++type)
            if (!types.count(type))
                Error("carUpgrades", std::string("no upgrade of type ") + UpgradeName(type) + " (" +
                                         std::to_string(type) + "): its garage button has nothing to sell");
    }

    void CheckColors(const JSONDataHolder& d) {
        if (d.carColors.empty()) Error("carColors", "no colours: every car is painted with one of them");
        std::map<int, std::size_t> ids;
        for (std::size_t i = 0; i < d.carColors.size(); ++i) {
            const CarColor& c = d.carColors[i];
            std::string p = Element("carColors", i);
            CheckUnique(ids, c.id, i, "carColors", Child(p, "id"), std::to_string(c.id));
            const std::pair<const char*, float> parts[] = {
                {"r", c.color.r}, {"g", c.color.g}, {"b", c.color.b}, {"a", c.color.a}};
            // Both ends are allowed: 0 and 1 pass, 1.2 is reported at the path of its channel.
            for (auto [key, v] : parts)
                if (v < 0 || v > 1) Error(Child(Child(p, "color"), key), Num(v) + " is outside 0..1");
        }
    }

    void CheckBonusSettings(const JSONDataHolder& d) {
        if (d.bonusSettings.zombiesCountToBonusLevel < 0)
            Error("bonusSettings.zombiesCountToBonusLevel",
                  std::to_string(d.bonusSettings.zombiesCountToBonusLevel) + " must not be negative");
    }

    // Checks that the track ranges point to existing settings and cover tracks 1 to maxTrackNum
    // without gaps or overlaps. Links are checked in document order; coverage is checked by one
    // sweep over the ranges sorted by their first track.
    void CheckTrackRanges(const JSONDataHolder& d) {
        const auto& holders = d.trackSettingsByNum;
        // Stops here, since the sweep would only add that the whole span is uncovered.
        if (holders.empty()) {
            Error("trackSettingsByNum", "no track ranges: no track can find its settings");
            return;
        }
        std::set<std::string> trackIds, botIds;
        for (const auto& t : d.tracksSettings)
            trackIds.insert(t.id);
        for (const auto& b : d.trackBotsSettings)
            botIds.insert(b.id);

        // Sorts indices rather than the ranges, so messages can still name the position in the
        // document. Empty ranges are left out: they cover no track and would upset the sweep.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < holders.size(); ++i) {
            const TracksSettingsHolder& h = holders[i];
            std::string p = Element("trackSettingsByNum", i);
            if (!trackIds.count(h.trackSettingsId))
                Error(Child(p, "trackSettingsId"),
                      "no tracksSettings entry has id " + Quote(h.trackSettingsId));
            if (!botIds.count(h.botSettingsId))
                Error(Child(p, "botSettingsId"),
                      "no trackBotsSettings entry has id " + Quote(h.botSettingsId));
            if (h.minLvl > h.maxLvl)
                Error(Child(p, "maxLvl"), "the range is empty: maxLvl " + std::to_string(h.maxLvl) +
                                              " is below minLvl " + std::to_string(h.minLvl));
            else
                order.push_back(i);
        }
        // Ranges that start on the same track stay in document order, so the overlap is reported
        // on the later one.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return holders[a].minLvl < holders[b].minLvl; });

        // Lookups take the first range in document order, so an overlapped track silently uses one of them.
        const std::int64_t lastTrack = d.trackScoresSettings.maxTrackNum;
        std::int64_t next = 1; // first track not yet covered
        // The lowest value makes sure the first range is not seen as an overlap. The 64-bit
        // counters also let hi + 1 go past the largest 32-bit maxLvl without overflow.
        std::int64_t coveredTo = std::numeric_limits<std::int64_t>::min();
        std::size_t coveredBy = 0;
        // Take ranges 1-5, 4-8 and 12-15 with maxTrackNum 20. The first sets next to 6 and
        // coveredTo to 5. The second starts at 4, so tracks 4-5 are reported as shared, and next
        // becomes 9. The third starts at 12, so 9-11 are reported as a gap, and next becomes 16.
        // The test after the loop then reports 16-20.
        for (std::size_t i : order) {
            const TracksSettingsHolder& h = holders[i];
            std::int64_t lo = h.minLvl, hi = h.maxLvl;
            // Compares only with the range that reaches furthest so far, so a range overlapping
            // several earlier ones gives one error. The shared part ends at the smaller of the two
            // upper limits.
            if (lo <= coveredTo) {
                const TracksSettingsHolder& o = holders[coveredBy];
                Error(Child(Element("trackSettingsByNum", i), "minLvl"),
                      TracksAre(lo, std::min(hi, coveredTo)) + " also in " +
                          Element("trackSettingsByNum", coveredBy) + " (" + Tracks(o.minLvl, o.maxLvl) + ")");
            }
            // Gaps beyond maxTrackNum do not matter, and one that crosses it is cut off there:
            // with a last track of 20, a gap from 18 to 24 is reported as 18-20.
            if (lo > next && next <= lastTrack)
                Error("trackSettingsByNum", TracksAre(next, std::min(lo - 1, lastTrack)) + " in no range");
            // A range nested in an earlier one must not move the mark back: after 1-10, the range
            // 3-4 leaves next at 11.
            next = std::max(next, hi + 1);
            if (hi > coveredTo) {
                coveredTo = hi;
                coveredBy = i;
            }
        }
        if (next <= lastTrack)
            Error("trackSettingsByNum", TracksAre(next, lastTrack) + " in no range (maxTrackNum is " +
                                            std::to_string(lastTrack) + ")");
    }

    // An entry without an id is reported for that alone and kept out of the duplicate test; its
    // other fields are still checked.
    void CheckTrackSettingsList(const JSONDataHolder& d) {
        if (d.tracksSettings.empty())
            Error("tracksSettings", "no track-generation entries: tracks cannot be generated");
        std::map<std::string, std::size_t> ids;
        for (std::size_t i = 0; i < d.tracksSettings.size(); ++i) {
            const auto& t = d.tracksSettings[i];
            std::string p = Element("tracksSettings", i);
            if (t.id.empty())
                Error(Child(p, "id"), "the entry has no id");
            else
                CheckUnique(ids, t.id, i, "tracksSettings", Child(p, "id"), Quote(t.id));
            CheckTrackSettings(t, p);
        }
    }

    // Serves both the entries of tracksSettings and the single bonus record; p is the path of the
    // record and goes in front of the field names. The distances must be above 0 because they are
    // steps along the road.
    void CheckTrackSettings(const TrackGenerationSettings& t, const std::string& p) {
        Positive(Child(p, "trackLength"), t.trackLength, "the road is chained until it is this long");
        Positive(Child(p, "wallsAndPillarsMinDistance"), t.wallsAndPillarsMinDistance,
                 "objects are spaced by it along the road");
        Range(p, t.wallsAndPillarsMinDistance, t.wallsAndPillarsMaxDistance, "wallsAndPillarsMinDistance",
              "wallsAndPillarsMaxDistance");
        Positive(Child(p, "gemsMinDistance"), t.gemsMinDistance, "gems are spaced by it along the road");
        Range(p, t.gemsMinDistance, t.gemsMaxDistance, "gemsMinDistance", "gemsMaxDistance");
        if (t.gemsRewardByStars.empty())
            Error(Child(p, "gemsRewardByStars"), "empty: the result screen pays the reward from this list");
        for (std::size_t k = 0; k < t.gemsRewardByStars.size(); ++k)
            if (t.gemsRewardByStars[k] < 0)
                Error(Element(Child(p, "gemsRewardByStars"), k),
                      std::to_string(t.gemsRewardByStars[k]) + " must not be negative");
    }

    // Checks the bot entries: ids first, then the chance and lane limits, the speed, and finally
    // the spawn and lane-change distances, both alone and against each other.
    void CheckBots(const JSONDataHolder& d) {
        if (d.trackBotsSettings.empty()) Error("trackBotsSettings", "no bot entries");
        std::map<std::string, std::size_t> ids;
        for (std::size_t i = 0; i < d.trackBotsSettings.size(); ++i) {
            const auto& b = d.trackBotsSettings[i];
            std::string p = Element("trackBotsSettings", i);
            if (b.id.empty())
                Error(Child(p, "id"), "the entry has no id");
            else
                CheckUnique(ids, b.id, i, "trackBotsSettings", Child(p, "id"), Quote(b.id));
            if (b.probabilityToChangeSide < 0 || b.probabilityToChangeSide > 100)
                Error(Child(p, "probabilityToChangeSide"),
                      Num(b.probabilityToChangeSide) + " is not a percentage (0..100)");
            if (b.maxBotOnOneSide < 1)
                Error(Child(p, "maxBotOnOneSide"), std::to_string(b.maxBotOnOneSide) + " must be at least 1");
            Positive(Child(p, "directBotsMaxSpeedPart"), b.directBotsMaxSpeedPart, "bots would not move");
            // The speed part is an error at 0 or below and a warning above 1; a bot exactly as
            // fast as the player, at 1, passes without remark.
            if (b.directBotsMaxSpeedPart > 1)
                Warning(Child(p, "directBotsMaxSpeedPart"),
                        Num(b.directBotsMaxSpeedPart) +
                            ": bots faster than the player can never be overtaken");
            // Bots are added one per frame until the last is far enough ahead; a zero gap would never get
            // there.
            Positive(Child(p, "distanceToSpawnBotsSameSideMin"), b.distanceToSpawnBotsSameSideMin,
                     "bots would be spawned on top of each other");
            Positive(Child(p, "distanceToSpawnBotsOtherSideMin"), b.distanceToSpawnBotsOtherSideMin,
                     "bots would be spawned on top of each other");
            Positive(Child(p, "distanceToSpawnFirstBotFirstLvl"), b.distanceToSpawnFirstBotFirstLvl,
                     "the first bot of track 1 would stand on the player");
            Range(p, b.distanceToSpawnBotsSameSideMin, b.distanceToSpawnBotsSameSideMax,
                  "distanceToSpawnBotsSameSideMin", "distanceToSpawnBotsSameSideMax");
            Range(p, b.distanceToSpawnBotsOtherSideMin, b.distanceToSpawnBotsOtherSideMax,
                  "distanceToSpawnBotsOtherSideMin", "distanceToSpawnBotsOtherSideMax");
            // The first bot's distance is drawn between these two.
            Range(p, b.distanceToSpawnBotsSameSideMin, b.distanceToSpawnFirstBot,
                  "distanceToSpawnBotsSameSideMin", "distanceToSpawnFirstBot", DesignDataSeverity::Warning);
            Range(p, b.minDistanceToPlayerToStartChangeLine, b.maxDistanceToPlayerToStartChangeLine,
                  "minDistanceToPlayerToStartChangeLine", "maxDistanceToPlayerToStartChangeLine");
            // Equality counts as well: 30 against 30 leaves no distance at which a lane change
            // could happen.
            if (b.minDistanceToPlayerToChangeLine >= b.maxDistanceToPlayerToStartChangeLine)
                Warning(Child(p, "minDistanceToPlayerToChangeLine"),
                        Num(b.minDistanceToPlayerToChangeLine) +
                            " is not below maxDistanceToPlayerToStartChangeLine: bots never change lanes");
        }
    }

    // Checks the numbers behind the target score and the stars. The two step lists must rise
    // strictly, so a repeated value is as wrong as a falling one.
    void CheckScores(const JSONDataHolder& d) {
        const TrackScoresSettings& s = d.trackScoresSettings;
        const std::string p = "trackScoresSettings";
        const std::string nums = Child(p, "trackNumsForTargetMult");
        if (s.trackNumsForTargetMult.empty())
            Error(nums, "empty: the track multiplier needs at least one step");
        // Starts at 1 because each value is compared with the one before it; lists with no or one
        // value skip the loop. For 5, 10, 10 the error lands on the last element.
        for (std::size_t i = 1; i < s.trackNumsForTargetMult.size(); ++i)
            if (s.trackNumsForTargetMult[i] <= s.trackNumsForTargetMult[i - 1])
                Error(Element(nums, i), std::to_string(s.trackNumsForTargetMult[i]) + " is not above " +
                                            std::to_string(s.trackNumsForTargetMult[i - 1]) +
                                            ": the list must ascend");
        const std::string stars = Child(p, "scoresPartToStars");
        // A short list is reported here, and the thresholds it does have are still compared below.
        if (s.scoresPartToStars.size() < 2)
            Error(stars, "needs at least two thresholds (for 2 and 3 stars), has " +
                             std::to_string(s.scoresPartToStars.size()));
        for (std::size_t i = 1; i < s.scoresPartToStars.size(); ++i)
            if (s.scoresPartToStars[i] <= s.scoresPartToStars[i - 1])
                Error(Element(stars, i), Num(s.scoresPartToStars[i]) + " is not above " +
                                             Num(s.scoresPartToStars[i - 1]) +
                                             ": the thresholds must ascend");
        if (s.maxTrackNum < 1)
            Error(Child(p, "maxTrackNum"), std::to_string(s.maxTrackNum) + " must be at least 1");
        if (s.tracksCountForNewStep < 0)
            Error(Child(p, "tracksCountForNewStep"),
                  std::to_string(s.tracksCountForNewStep) + " must not be negative (0 stops the steps)");
        Positive(Child(p, "scoresPerMeter"), s.scoresPerMeter, "the target score is made of it");
        NotNegative(Child(p, "scoresPerAction"), s.scoresPerAction);
        NotNegative(Child(p, "trackMultIncreaseStep"), s.trackMultIncreaseStep);
    }

    // Checks the road pieces. A piece's template path is derived from its id, so a missing
    // template is reported at trackPartId.
    void CheckTrackParts(const JSONDataHolder& d) {
        bool straightLong = false;
        std::map<std::string, std::size_t> ids;
        for (std::size_t i = 0; i < d.trackParts.size(); ++i) {
            const auto& t = d.trackParts[i];
            std::string p = Element("trackParts", i);
            if (t.trackPartId.empty()) {
                Error(Child(p, "trackPartId"), "the piece has no id");
                // Without an id there is no template path to derive, and comparing empty ids would
                // only add false duplicates.
                continue;
            }
            CheckUnique(ids, t.trackPartId, i, "trackParts", Child(p, "trackPartId"), Quote(t.trackPartId));
            straightLong = straightLong || t.trackPartId == "straight-long";
            CheckTemplate(Child(p, "trackPartId"), TrackPartMeta::GetPrefabPathById(t.trackPartId));
        }
        // An empty list gives this one error and not also the one about the missing piece.
        if (d.trackParts.empty()) Error("trackParts", "empty: there is no road to race on");
        else if (!straightLong)
            Error("trackParts", "no \"straight-long\" piece: every track starts and ends with it");
    }

    // Checks the scenery sets and the objects in them. Both are drawn by weight, so besides the
    // single values the sum of weights must be above 0 on each level: across the sets, and across
    // the objects of a set.
    void CheckDecorations(const JSONDataHolder& d) {
        if (d.decorationSets.empty())
            Error("decorationSets", "no decoration sets: one is drawn for every generated track");
        float totalWeight = 0;
        for (std::size_t i = 0; i < d.decorationSets.size(); ++i) {
            const DecorationSetMeta& set = d.decorationSets[i];
            std::string p = Element("decorationSets", i);
            NotNegative(Child(p, "weight"), set.weight);
            // Negative weights count as 0 here, so they cannot cancel a good one: -2 and 1 add up
            // to 1, and only the -2 itself is reported.
            totalWeight += std::max(0.f, set.weight);
            // Zero is accepted; only a negative step count is an error.
            if (set.stepsToPlaceObjects < 0)
                Error(Child(p, "stepsToPlaceObjects"), std::to_string(set.stepsToPlaceObjects) +
                                                           " must not be negative: the placement walk would "
                                                           "never reach the end of the road");
            if (set.ambientPresets.empty())
                Warning(Child(p, "ambientPresets"), "no ambience preset: its tracks get a random one");
            for (std::size_t k = 0; k < set.ambientPresets.size(); ++k)
                if (set.ambientPresets[k].empty())
                    Warning(Element(Child(p, "ambientPresets"), k), "empty preset id: a random one is used");
            if (set.decorationObjects.empty())
                Warning(Child(p, "decorationObjects"), "no decoration objects: its tracks have no scenery");
            float objectWeight = 0;
            for (std::size_t k = 0; k < set.decorationObjects.size(); ++k) {
                const DecorationObjectMeta& o = set.decorationObjects[k];
                std::string q = Element(Child(p, "decorationObjects"), k);
                CheckTemplate(Child(q, "prefabName"), o.prefabName);
                NotNegative(Child(q, "minDistanceFromRoad"), o.minDistanceFromRoad);
                Range(q, o.minDistanceFromRoad, o.maxDistanceFromRoad, "minDistanceFromRoad",
                      "maxDistanceFromRoad");
                NotNegative(Child(q, "radius"), o.radius);
                NotNegative(Child(q, "weight"), o.weight);
                NotNegative(Child(q, "maxInstancesCount"), float(o.maxInstancesCount));
                // Summed per set, as the objects of one set cannot make up for another set whose
                // weights are all 0.
                objectWeight += std::max(0.f, o.weight);
            }
            if (!set.decorationObjects.empty() && objectWeight <= 0)
                Error(Child(p, "decorationObjects"), "no object has a weight above 0: none can be drawn");
        }
        if (!d.decorationSets.empty() && totalWeight <= 0)
            Error("decorationSets", "no set has a weight above 0: none can be drawn");
    }

    const std::string& assetsDir;
    Problems& out;
};

} // namespace

DesignDataValidator::DesignDataValidator(std::string assetsDir_) : assetsDir(std::move(assetsDir_)) {}

// Runs in two stages. Text that cannot be parsed gives a single problem with line and column,
// because there are no records to look at. Otherwise the field issues come first, followed by the
// problems found in the records.
std::vector<DesignDataProblem> DesignDataValidator::ValidateText(std::string_view text) const {
    Problems problems;
    // The reader's own logging is off, since its issues are returned to the caller in the list
    // below.
    JsonFieldReader reader("", /*logWarnings=*/false);
    // Must be set before parsing, because unknown keys are noticed while the document is read.
    reader.SetReportUnknownKeys(true);
    JSONDataHolder data;
    if (auto error = ParseDesignDocument(text, data, reader)) {
        problems.push_back({"", DesignDataSeverity::Error, error->message, error->line, error->column});
        return problems;
    }
    // An unknown key is a warning because the records are complete without it. Other issues are
    // errors: the field fell back to its default, and the record checks below then judge that
    // default, so one bad field can show up twice.
    for (const JsonReadIssue& issue : reader.Issues()) {
        bool unknown = issue.kind == JsonReadIssueKind::UnknownKey;
        problems.push_back({issue.path, unknown ? DesignDataSeverity::Warning : DesignDataSeverity::Error,
                            unknown ? issue.message : issue.message + " (the default is used)"});
    }
    Problems records = ValidateRecords(data);
    problems.insert(problems.end(), records.begin(), records.end());
    return problems;
}

// Takes records that are already parsed, so misspelt keys and fields that fell back to defaults
// can no longer be seen here; ValidateText covers those.
std::vector<DesignDataProblem> DesignDataValidator::ValidateRecords(const JSONDataHolder& data) const {
    Problems problems;
    Checker(assetsDir, problems).Run(data);
    return problems;
}

// Returns the first reason found, or an empty string when a race can be built. DB puts the text
// into its report and refuses the document, so a condition added here turns away documents that
// loaded before. Missing bots, colours or scenery do not count.
std::string DesignDataValidator::NothingToRaceOn(const JSONDataHolder& data) {
    if (data.cars.empty()) return "no cars";
    if (data.trackParts.empty()) return "no road pieces (trackParts is empty)";
    bool straightLong = std::any_of(data.trackParts.begin(), data.trackParts.end(),
                                    [](const TrackPartMeta& t) { return t.trackPartId == "straight-long"; });
    if (!straightLong) return "no \"straight-long\" road piece to start and end a track with";
    if (data.tracksSettings.empty()) return "no track-generation entries (tracksSettings is empty)";
    if (data.trackSettingsByNum.empty()) return "no track ranges (trackSettingsByNum is empty)";
    return {};
}

// Warnings alone, or an empty list, give false.
bool DesignDataValidator::HasErrors(const std::vector<DesignDataProblem>& problems) {
    return std::any_of(problems.begin(), problems.end(),
                       [](const DesignDataProblem& p) { return p.severity == DesignDataSeverity::Error; });
}

const char* DesignDataValidator::SeverityName(DesignDataSeverity severity) {
    return severity == DesignDataSeverity::Error ? "error" : "warning";
}

// Lists the template paths of cars, road pieces and scenery once each, in order of first mention.
// Empty paths are dropped, and a piece without an id is skipped before a path is derived from it.
// Whether the files exist is not looked at.
std::vector<std::string> DesignDataValidator::ReferencedTemplates(const JSONDataHolder& data) {
    std::vector<std::string> paths;
    auto add = [&](const std::string& p) {
        if (!p.empty() && std::find(paths.begin(), paths.end(), p) == paths.end()) paths.push_back(p);
    };
    for (const auto& car : data.cars)
        add(car.prefabPath);
    for (const auto& part : data.trackParts)
        if (!part.trackPartId.empty()) add(TrackPartMeta::GetPrefabPathById(part.trackPartId));
    for (const auto& set : data.decorationSets)
        for (const auto& o : set.decorationObjects)
            add(o.prefabName);
    return paths;
}

// Accepts relative paths with forward slashes and no ".." segment. CheckTemplate calls it before
// joining the path to the assets folder, where an absolute path would replace the folder
// altogether. Segments are compared whole, so "a..b/c" passes, while "a/../b" fails at its second
// segment.
bool DesignDataValidator::IsSafeResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
    std::size_t start = 0;
    // The equality lets a path ending in a slash finish with an empty segment; any start beyond
    // the size would make substr throw.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        // Without this the last segment would leave end at npos, and end + 1 would wrap to 0 and
        // start the loop over for ever.
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

} // namespace drift
