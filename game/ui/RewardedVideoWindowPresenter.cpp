/*
 * Plays a rewarded video as an overlay object timed against the real clock, and reports the
 * outcome through the callback given to Begin. Begin stores the callback and the start and end
 * times, Tick refreshes the overlay until the end time passes, and a missing template, a close
 * request and the time running out all finish through End. A non-empty m_finished is what marks a
 * video as running.
 */
#include "game/ui/RewardedVideoWindowPresenter.h"

#include <memory>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/RewardedVideoServiceDesktop.h"
#include "game/services/ResHelper.h"
#include "game/ui/RewardedVideoOverlay.h"

namespace drift {

void RewardedVideoWindowPresenter::Begin(float lengthSeconds, Finished finished) {
    m_finished = std::move(finished);
    auto tmpl = ResHelper::Load<engine::Template>(OVERLAY_TEMPLATE_PATH);
    if (!tmpl) {
        engine::Log::Error(std::string("Rewarded video overlay not found: ") + OVERLAY_TEMPLATE_PATH);
        End(Outcome::Failed);
        return;
    }
    engine::GameObject* go = tmpl->Instantiate();
    engine::DontDestroyOnLoad(go); // a scene change must not cut the video short
    m_overlay = go;
    m_start = engine::Time::realtimeAsDouble();
    m_end = m_start + lengthSeconds;
    if (auto* overlay = go->GetComponent<RewardedVideoOverlay>()) {
        overlay->onCloseRequested = [this] { End(Outcome::Closed); };
        overlay->SetPlayback(lengthSeconds, 0);
    }
}

void RewardedVideoWindowPresenter::Tick() {
    if (!m_finished) return;
    double now = engine::Time::realtimeAsDouble();
    if (auto* go = m_overlay.get())
        if (auto* overlay = go->GetComponent<RewardedVideoOverlay>()) {
            // For a 30 s video 12 s in, the overlay gets 18 s left and 0.4 played; a zero length
            // counts as fully played instead of dividing by zero.
            double length = m_end - m_start;
            overlay->SetPlayback(float(m_end - now), length > 0 ? float((now - m_start) / length) : 1.f);
        }
    if (now >= m_end) End(Outcome::Watched);
}

void RewardedVideoWindowPresenter::End(Outcome outcome) {
    if (auto* go = m_overlay.get()) {
        if (auto* overlay = go->GetComponent<RewardedVideoOverlay>()) overlay->onCloseRequested = nullptr;
        engine::Destroy(go);
    }
    m_overlay.reset();
    if (!m_finished) return;
    // Taken out and cleared before the call, so a callback that calls Begin again does not have
    // its new m_finished wiped here.
    auto finished = std::move(m_finished);
    m_finished = nullptr;
    finished(outcome);
}

} // namespace drift
