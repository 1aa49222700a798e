#pragma once
#include <map>
#include <string>

namespace drift {

// Reports the player's progress to the game-services leaderboards. Fire-and-forget: the platform's
// answer is only logged and a failed report is not retried.
class LeaderboardHelper {
public:
    enum class LeaderboardType { TrackNum = 0 };

    // Each board's id in the game-services account, from the deployment's configuration.
    static const std::map<LeaderboardType, std::string>& boardsIds();
    static const char* LeaderboardTypeName(LeaderboardType type);

    static void SendLeaderboardScore(LeaderboardType leaderboard, int score);

    // Test support: the next use reads the configuration again.
    static void ResetForTests();
};

} // namespace drift
