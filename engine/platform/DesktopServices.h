#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <memory>

#include "engine/platform/RewardedVideoPresenter.h"
#include "engine/platform/RewardedVideoServiceDesktop.h"

namespace engine {

// How the desktop stands in for a phone's platform: the command line's --signed-in and --ads, and
// what a rewarded video looks like in a window.
struct DesktopServicesConfig {
    std::filesystem::path dataDir; // empty: saves and leaderboards live in memory
    bool signedIn = false;
    RewardedVideoSetting ads = RewardedVideoSetting::Ready;
    std::unique_ptr<RewardedVideoPresenter> videoPresenter; // null: the headless one
    // Set: the game services talk to driftrails-server there instead of the files and the flag.
    std::string servicesUrl;
    std::map<std::string, std::string> leaderboardNames; // the game's ids to the server's boards
};

// Sets up every platform service (game services, rewarded videos, review, haptics) with its desktop
// implementation. The one place they are chosen: called once at start-up, and by tests.
void InstallDesktopServices(DesktopServicesConfig config);

} // namespace engine
