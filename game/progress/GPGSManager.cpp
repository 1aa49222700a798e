/*
 * Turns on the platform game services with saved games and debug logging, at most once per manager
 * object through the guarded entry point.
 */
#include "game/progress/GPGSManager.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/platform/GameServices.h"

namespace drift {

void GPGSManager::InitializaeIfNeed() {
    if (m_initialized) return;
    ActivateGPGS();
    // Set after activation, so if ActivateGPGS throws, the next call tries again.
    m_initialized = true;
}

void GPGSManager::ActivateGPGS() {
    engine::GameServicesConfig config;
    config.enableSavedGames = true;
    config.debugLogging = true;
    engine::GameServices::Current().Activate(config);
    engine::Log::Info("ActivateGPGS done");
}

void GPGSManager::Register() {
    engine::ComponentRegistry::Get().Add<GPGSManager>("GPGSManager");
}

} // namespace drift
