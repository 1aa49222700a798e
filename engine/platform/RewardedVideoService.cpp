#include "engine/platform/RewardedVideoService.h"

#include "engine/platform/RewardedVideoServiceDesktop.h"

namespace engine {

namespace {
std::unique_ptr<RewardedVideoService>& Slot() {
    static std::unique_ptr<RewardedVideoService> current;
    return current;
}
} // namespace

RewardedVideoService& RewardedVideoService::Current() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<RewardedVideoServiceDesktop>();
    return *slot;
}

void RewardedVideoService::SetCurrent(std::unique_ptr<RewardedVideoService> service) { Slot() = std::move(service); }

} // namespace engine
