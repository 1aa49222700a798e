/*
 * Looks up the configured id for a leaderboard and sends the score to the platform service,
 * logging the result when it arrives. The id map is built from GameConfig on first use and then
 * kept, so a later configuration change shows only after ResetForTests.
 */
#include "game/services/LeaderboardHelper.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/GameServices.h"
#include "game/services/GameConfig.h"
#include "game/util/Format.h"

namespace drift {

namespace {
std::unique_ptr<std::map<LeaderboardHelper::LeaderboardType, std::string>>& Ids() {
    static std::unique_ptr<std::map<LeaderboardHelper::LeaderboardType, std::string>> ids;
    return ids;
}
} // namespace

const std::map<LeaderboardHelper::LeaderboardType, std::string>& LeaderboardHelper::boardsIds() {
    auto& ids = Ids();
    if (!ids) {
        ids = std::make_unique<std::map<LeaderboardType, std::string>>();
        (*ids)[LeaderboardType::TrackNum] = GameConfig::Get().trackNumLeaderboardId;
    }
    return *ids;
}

const char* LeaderboardHelper::LeaderboardTypeName(LeaderboardType type) {
    switch (type) {
    case LeaderboardType::TrackNum: return "TrackNum";
    }
    return "TrackNum";
}

void LeaderboardHelper::SendLeaderboardScore(LeaderboardType leaderboard, int score) {
    // Points to a string literal, so the callback below can hold the bare pointer however late it
    // runs.
    const char* name = LeaderboardTypeName(leaderboard);
    auto it = boardsIds().find(leaderboard);
    // A board missing from the map and one configured with an empty id are treated alike: an error
    // is logged and nothing is sent.
    if (it == boardsIds().end() || it->second.empty()) {
        engine::Log::Error(Format("ReportScore {0}: no leaderboard id configured", name));
        return;
    }
    engine::GameServices::Current().ReportScore(score, it->second, [name](bool success) {
        engine::Log::Info(Format("ReportScore {0} success={1}", name, success));
    });
}

void LeaderboardHelper::ResetForTests() { Ids().reset(); }

} // namespace drift
