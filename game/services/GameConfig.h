#pragma once
#include <string>
#include <string_view>

namespace drift {

// Values of the deployment rather than of the game's design: the consent-lookup host ("" = none, so
// consent is always asked; "http://name:port", "https://name" or a bare name, which means https),
// how long that lookup may take, and the leaderboard ids of the game-services account. Read from the
// text resource "config" (assets/config.json) on first use; a missing file, text that is not JSON
// or a key of the wrong type keeps the defaults below and is logged.
class GameConfig {
public:
    static constexpr const char* CONFIG_RESOURCE = "config";

    std::string consentHost;
    float consentTimeoutSeconds = 3;
    std::string trackNumLeaderboardId = "leaderboard_track_num";
    std::string servicesUrl; // driftrails-server; empty: the offline services

    static const GameConfig& Get();
    static GameConfig Read(std::string_view text);
    // Replaces the loaded values (tests); Reset makes the next Get read the resource again.
    static void Set(GameConfig config);
    static void Reset();
};

} // namespace drift
