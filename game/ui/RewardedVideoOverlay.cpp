/*
 * Displays the progress of a video and passes on the wish to close it. SetPlayback is fed from
 * outside with the time left and the share played, while Update turns the spinner on its own. The
 * close button only calls onCloseRequested; the overlay does not hide itself.
 */
#include "game/ui/RewardedVideoOverlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/TextLocalizationWithParams.h"
#include "game/util/UtilsCommon.h"

namespace drift {

void RewardedVideoOverlay::SetPlayback(float secondsLeft, float played) {
    // Rounded up, so 4.2 seconds show as 5 and 0 appears only when the time is up.
    int seconds = std::max(0, int(std::ceil(secondsLeft)));
    // The text is set only when the whole second changes. The initial -1 never equals a clamped
    // value, so the first call writes.
    if (seconds != m_shownSeconds)
        if (auto* t = countdownText.get()) {
            // Stored only once a text exists, so one assigned later still gets the current second.
            m_shownSeconds = seconds;
            t->SetParams(std::to_string(seconds));
        }
    if (auto* fill = playbackFill.get()) fill->SetAnchorMax({std::clamp(played, 0.f, 1.f), fill->anchorMax().y});
}

void RewardedVideoOverlay::OnCloseButtonClick() { UtilsCommon::SafeCall(onCloseRequested); }

void RewardedVideoOverlay::Update() {
    // Real time: a video plays on while the game is paused.
    if (auto* s = spinner.get())
        s->transform()->setLocalRotation(engine::Quaternion::Euler({0, 0, -engine::Time::realtimeSinceStartup() * 120.f}));
}

void RewardedVideoOverlay::Register() {
    engine::ComponentRegistry::Get()
        .Add<RewardedVideoOverlay>("RewardedVideoOverlay")
        .Field("countdownText", &RewardedVideoOverlay::countdownText)
        .Field("playbackFill", &RewardedVideoOverlay::playbackFill)
        .Field("spinner", &RewardedVideoOverlay::spinner);
    engine::EventBindings::Get().Add<RewardedVideoOverlay>("RewardedVideoOverlay", "OnCloseButtonClick",
                                                           &RewardedVideoOverlay::OnCloseButtonClick);
}

} // namespace drift
