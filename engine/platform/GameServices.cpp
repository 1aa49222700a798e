/*
 * Keeps the one GameServices instance in a static slot that SetCurrent fills and Current reads.
 */
#include "engine/platform/GameServices.h"

#include "engine/core/Error.h"

namespace engine {

const char* SavedGameRequestStatusName(SavedGameRequestStatus status) {
    switch (status) {
    case SavedGameRequestStatus::Success: return "Success";
    case SavedGameRequestStatus::TimeoutError: return "TimeoutError";
    case SavedGameRequestStatus::InternalError: return "InternalError";
    case SavedGameRequestStatus::AuthenticationError: return "AuthenticationError";
    case SavedGameRequestStatus::BadInputError: return "BadInputError";
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "InternalError";
}

namespace {
std::unique_ptr<GameServices>& Slot() {
    static std::unique_ptr<GameServices> current;
    return current;
}
} // namespace

GameServices& GameServices::Current() {
    auto& slot = Slot();
    if (!slot) throw Error("GameServices used before the platform services were set up");
    return *slot;
}

// The previous services are destroyed here, so references from Current() end with them. Passing
// null makes Current() throw again.
void GameServices::SetCurrent(std::unique_ptr<GameServices> services) { Slot() = std::move(services); }

} // namespace engine
