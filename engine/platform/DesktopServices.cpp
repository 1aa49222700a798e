/*
 * Fills the process-wide service slots with desktop implementations, replacing whatever was
 * installed there. A server URL selects the networked game services, and the data directory and
 * signed-in flag then go unused.
 */
#include "engine/platform/DesktopServices.h"

#include "engine/platform/GameServicesDesktop.h"
#include "engine/platform/GameServicesNetwork.h"
#include "engine/platform/PreferenceStorage.h"
#include "engine/platform/HapticsDesktop.h"
#include "engine/platform/ReviewServiceDesktop.h"

namespace engine {

// With a server URL, Application::Init has to run first, because it installs the preference
// storage handed to the networked services here. The config is taken by value since its video
// presenter is moved out.
void InstallDesktopServices(DesktopServicesConfig config) {
    if (!config.servicesUrl.empty())
        GameServices::SetCurrent(std::make_unique<GameServicesNetwork>(config.servicesUrl, PreferenceStorage::Current(),
                                                                       config.leaderboardNames));
    else
        GameServices::SetCurrent(std::make_unique<GameServicesDesktop>(config.dataDir, config.signedIn));
    RewardedVideoService::SetCurrent(
        std::make_unique<RewardedVideoServiceDesktop>(config.ads, std::move(config.videoPresenter)));
    ReviewService::SetCurrent(std::make_unique<ReviewServiceDesktop>());
#ifndef __EMSCRIPTEN__
    // In a browser the page's own vibration (installed with the application) stays.
    Haptics::SetCurrent(std::make_unique<HapticsDesktop>());
#endif
}

} // namespace engine
