#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace drift {

// Values of the deployment and of this run rather than of the game's design: the consent-lookup host
// ("" = none, so consent is always asked; "http://name:port", "https://name" or a bare name, which
// means https), how long that lookup may take, the leaderboard ids of the game-services account.
// Read from the text resource "config" (assets/config.json) on first use; a missing file, text that
// is not JSON or a key of the wrong type keeps the defaults below and is logged. At start-up the
// command line's options are laid over it and the result is set once (the run's fields come only
// from there).
class GameConfig {
public:
    static constexpr const char* CONFIG_RESOURCE = "config";

    std::string consentHost;
    float consentTimeoutSeconds = 3;
    std::string trackNumLeaderboardId = "leaderboard_track_num";
    std::string servicesUrl; // driftrails-server; empty: the offline services

    int racesToPlay = 0;       // an unattended run quits after this many races; 0 plays on
    std::optional<int> today;  // the day (since 1970, UTC) the daily challenge takes for today

    static const GameConfig& Get();
    static GameConfig Read(std::string_view text);
    // Replaces the loaded values (tests); Reset makes the next Get read the resource again.
    static void Set(GameConfig config);
    static void Reset();
};

} // namespace drift
