#pragma once
#include <optional>
#include <string>

#include "game/design_data/DesignRecords.h"

namespace drift {

// One day's challenge: the UTC date, its road seed (the same on every device and build for that date)
// and the design data's car, levels and pay. The race controller builds it instead of the campaign's
// track while `GameController::daily` is set; the campaign's track record and progress stay as they are.
struct DailyChallenge {
    int day = 0; // days since 1970-01-01 (UTC)
    DailyChallengeSettings settings;

    std::string Date() const;
    unsigned RoadSeed() const;

    // "YYYY-MM-DD" of a real date, or none.
    static std::optional<int> ParseDate(const std::string& text);
    static int Today(); // the UTC date now, unless the run's configuration pins one
    static std::string DateOf(int day);
};

} // namespace drift
