/*
 * Owns the process-wide rewarded-video service. The slot starts empty, SetCurrent destroys the
 * previous service, and Current() throws while the slot is null.
 */
#include "engine/platform/RewardedVideoService.h"

#include "engine/core/Error.h"

namespace engine {

namespace {
std::unique_ptr<RewardedVideoService>& Slot() {
    static std::unique_ptr<RewardedVideoService> current;
    return current;
}
} // namespace

RewardedVideoService& RewardedVideoService::Current() {
    auto& slot = Slot();
    if (!slot) throw Error("RewardedVideoService used before the platform services were set up");
    return *slot;
}

void RewardedVideoService::SetCurrent(std::unique_ptr<RewardedVideoService> service) { Slot() = std::move(service); }

} // namespace engine
