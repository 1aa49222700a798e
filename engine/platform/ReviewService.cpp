/*
 * Names the review error codes and owns the process-wide review service. The slot starts empty and
 * SetCurrent fills it; passing null empties it again, after which Current() throws.
 */
#include "engine/platform/ReviewService.h"

#include "engine/core/Error.h"

namespace engine {

const char* ReviewErrorCodeName(ReviewErrorCode code) {
    switch (code) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::ServiceNotFound: return "ServiceNotFound";
    case ReviewErrorCode::NetworkError: return "NetworkError";
    case ReviewErrorCode::InvalidRequest: return "InvalidRequest";
    case ReviewErrorCode::InternalError: return "InternalError";
    }
    // Reached only when the code holds a value outside the enumerators, such as one made by a
    // cast.
    return "InternalError";
}

namespace {
std::unique_ptr<ReviewService>& Slot() {
    static std::unique_ptr<ReviewService> current;
    return current;
}
} // namespace

ReviewService& ReviewService::Current() {
    auto& slot = Slot();
    if (!slot) throw Error("ReviewService used before the platform services were set up");
    return *slot;
}

void ReviewService::SetCurrent(std::unique_ptr<ReviewService> service) { Slot() = std::move(service); }

} // namespace engine
