#pragma once
#include <functional>
#include <vector>

namespace engine {

// Completions of platform-service requests (sign-in, saved games, review flow). A request made in
// one frame completes at the end of a later frame, on the main thread, the way a phone SDK answers
// asynchronously on the UI thread. The queue hooks into the world's end-of-frame notification while it
// lives; completions still pending when it is destroyed are dropped.
class GameServicesCallbackQueue {
public:
    GameServicesCallbackQueue();
    ~GameServicesCallbackQueue();
    GameServicesCallbackQueue(const GameServicesCallbackQueue&) = delete;
    GameServicesCallbackQueue& operator=(const GameServicesCallbackQueue&) = delete;

    // Runs `completion` at the end of the first frame that starts after this call (`frames` = 1), or
    // that many frames later. Main thread only.
    void Post(std::function<void()> completion, int frames = 1);
    size_t pendingCount() const { return m_pending.size(); }

    // End-of-frame pass: runs what is due; what those completions post waits for a later frame.
    void RunDue();

private:
    struct Pending {
        long dueFrame;
        std::function<void()> completion;
    };
    std::vector<Pending> m_pending;
};

} // namespace engine
