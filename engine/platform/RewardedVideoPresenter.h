#pragma once
#include <functional>

namespace engine {

// What the player sees of one desktop "video". The desktop service starts it when the video opens
// and ticks it at the end of every frame until it reports, exactly once, how the video ended.
// Without a presenter the service only lets the video's length of real time pass (headless runs);
// the windowed game plugs in one that draws a full-screen countdown with a close button.
class RewardedVideoPresenter {
public:
    enum class Outcome {
        Watched, // to the end: the player earns the reward
        Closed,  // closed early: no reward
        Failed,  // could not be shown
    };
    using Finished = std::function<void(Outcome)>;

    virtual ~RewardedVideoPresenter() = default;
    // Main thread. `finished` may be called from Tick or from the presenter's own UI handlers.
    virtual void Begin(float lengthSeconds, Finished finished) = 0;
    virtual void Tick() {}
};

} // namespace engine
