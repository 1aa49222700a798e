#pragma once
#include "engine/core/Ref.h"
#include "engine/platform/RewardedVideoPresenter.h"

namespace engine {
class GameObject;
}

namespace drift {

// What the windowed desktop build shows for a rewarded video: the template
// "ResAB/GUI/RewardedVideoOverlay" over everything, counting down in real time; watched to the end
// it rewards, closed early it does not.
class RewardedVideoWindowPresenter : public engine::RewardedVideoPresenter {
public:
    static constexpr const char* OVERLAY_TEMPLATE_PATH = "ResAB/GUI/RewardedVideoOverlay";

    void Begin(float lengthSeconds, Finished finished) override;
    void Tick() override;

    engine::GameObject* overlay() const { return m_overlay.get(); }

private:
    void End(Outcome outcome);

    engine::Ref<engine::GameObject> m_overlay;
    Finished m_finished;
    double m_start = 0, m_end = 0;
};

} // namespace drift
