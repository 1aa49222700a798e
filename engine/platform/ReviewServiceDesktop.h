#pragma once
#include "engine/platform/GameServicesCallbackQueue.h"
#include "engine/platform/ReviewService.h"

namespace engine {

// The desktop review service: there is no store to rate in, so it logs each step and completes the
// request and the launch a couple of frames later. Errors can be forced for tests and demos.
class ReviewServiceDesktop : public ReviewService {
public:
    static constexpr int FRAMES_TO_COMPLETE = 2;

    std::shared_ptr<ReviewRequestOperation> RequestReviewFlow() override;
    std::shared_ptr<ReviewLaunchOperation> LaunchReviewFlow(const ReviewInfo& info) override;

    void ForceRequestError(ReviewErrorCode code) { m_requestError = code; }
    void ForceLaunchError(ReviewErrorCode code) { m_launchError = code; }
    int requestCount() const { return m_requests; }
    int launchCount() const { return m_launches; }

private:
    ReviewErrorCode m_requestError = ReviewErrorCode::NoError;
    ReviewErrorCode m_launchError = ReviewErrorCode::NoError;
    int m_requests = 0;
    int m_launches = 0;
    GameServicesCallbackQueue m_queue;
};

} // namespace engine
