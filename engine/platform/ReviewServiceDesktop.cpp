/*
 * Plays out the review flow without a store: each call returns an unfinished operation and posts a
 * callback that completes it later. The error is picked when the call is made, so forcing another
 * one afterwards leaves operations in flight unchanged. A launch accepts a token by its prefix.
 */
#include "engine/platform/ReviewServiceDesktop.h"

#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr const char* kTokenPrefix = "desktop-review-";
}

std::shared_ptr<ReviewRequestOperation> ReviewServiceDesktop::RequestReviewFlow() {
    auto op = std::make_shared<ReviewRequestOperation>();
    int n = ++m_requests;
    Log::Info("Review flow requested (desktop)");
    ReviewErrorCode error = m_requestError;
    m_queue.Post(
        [op, n, error] {
            op->error = error;
            if (error == ReviewErrorCode::NoError) op->reviewInfo = ReviewInfo{kTokenPrefix + std::to_string(n)};
            op->progress = 1;
            // Set last, so whoever sees the operation done finds the error and the token already
            // filled in.
            op->isDone = true;
        },
        FRAMES_TO_COMPLETE);
    return op;
}

std::shared_ptr<ReviewLaunchOperation> ReviewServiceDesktop::LaunchReviewFlow(const ReviewInfo& info) {
    auto op = std::make_shared<ReviewLaunchOperation>();
    // Counted even when the token is then refused.
    ++m_launches;
    // Only information this service handed out can be launched.
    ReviewErrorCode error = info.token.starts_with(kTokenPrefix) ? m_launchError : ReviewErrorCode::InvalidRequest;
    if (error == ReviewErrorCode::NoError) Log::Info("Review dialog shown (desktop: nothing to rate, closes at once)");
    m_queue.Post(
        [op, error] {
            op->error = error;
            op->progress = 1;
            op->isDone = true;
        },
        FRAMES_TO_COMPLETE);
    return op;
}

} // namespace engine
