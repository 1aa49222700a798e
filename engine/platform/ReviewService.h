#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Task.h"

namespace engine {

// The platform's in-app review prompt: request a review flow, then launch it with the information the
// request gave. Both are asynchronous operations a task can wait for (isDone turns true in a later
// frame, on the main thread). The platform never says whether the player rated.

enum class ReviewErrorCode { NoError, ServiceNotFound, NetworkError, InvalidRequest, InternalError };
const char* ReviewErrorCodeName(ReviewErrorCode code);

struct ReviewInfo {
    std::string token;
};

struct ReviewRequestOperation : AsyncOperation {
    ReviewErrorCode error = ReviewErrorCode::NoError;
    std::optional<ReviewInfo> reviewInfo; // set when error is NoError
};

struct ReviewLaunchOperation : AsyncOperation {
    ReviewErrorCode error = ReviewErrorCode::NoError;
};

class ReviewService {
public:
    virtual ~ReviewService() = default;

    virtual std::shared_ptr<ReviewRequestOperation> RequestReviewFlow() = 0;
    virtual std::shared_ptr<ReviewLaunchOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;

    // The process-wide one, set up at start-up (InstallDesktopServices); asking before that throws.
    static ReviewService& Current();
    static void SetCurrent(std::unique_ptr<ReviewService> service);
};

} // namespace engine
