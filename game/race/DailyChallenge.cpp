/*
 * Converts between a day number and its date text, and derives the day's road seed from that text.
 * Parsing formats its result again and compares, so it accepts exactly what DateOf prints.
 */
#include "game/race/DailyChallenge.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

#include "game/services/GameConfig.h"

namespace drift {

namespace {
// Days from the civil date (proleptic Gregorian), and back.
int DaysFromCivil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Day of that shifted year: 1 March gives (153 * 0 + 2) / 5 + 1 - 1 = 0.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
void CivilFromDays(int z, int& y, int& m, int& d) {
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = z - era * 146097;
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}
} // namespace

std::string DailyChallenge::DateOf(int day) {
    int y, m, d;
    CivilFromDays(day, y, m, d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::string DailyChallenge::Date() const { return DateOf(day); }

unsigned DailyChallenge::RoadSeed() const {
    // FNV-1a of the date's text: integer arithmetic only, the same everywhere.
    std::uint32_t h = 2166136261u;
    // Any change to the prefix or date format would change every day's road.
    for (char c : "daily:" + Date()) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

std::optional<int> DailyChallenge::ParseDate(const std::string& text) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The trailing %c has to find nothing, so a count of 3 means no text follows the day.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || y < 2000 || y > 9999)
        return std::nullopt;
    const int day = DaysFromCivil(y, m, d);
    if (DateOf(day) != text) return std::nullopt; // 2027-02-30 and the like
    return day;
}

int DailyChallenge::Today() {
    const auto& pinned = GameConfig::Get().today;
    return pinned ? *pinned : int(std::time(nullptr) / 86400);
}

} // namespace drift
