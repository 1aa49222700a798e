#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
} // namespace engine

namespace drift {

class TextLocalizationWithParams;

// The full-screen "video" of the windowed desktop build: a countdown to the reward, a playback
// bar and a close button. RewardedVideoWindowPresenter drives it.
class RewardedVideoOverlay : public engine::Component {
public:
    engine::Ref<TextLocalizationWithParams> countdownText;
    engine::Ref<engine::RectTransform> playbackFill; // x anchor follows the playback
    engine::Ref<engine::RectTransform> spinner;      // turns while the video plays
    std::function<void()> onCloseRequested;

    // Seconds left and the share already played (0..1).
    void SetPlayback(float secondsLeft, float played);
    void OnCloseButtonClick();
    void Update() override;

    static void Register();

private:
    int m_shownSeconds = -1;
};

} // namespace drift
