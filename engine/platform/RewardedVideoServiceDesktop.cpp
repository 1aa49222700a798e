/*
 * Simulates rewarded videos, driven by the world's end-of-frame event. A show passes through Open,
 * the presenter's Begin and Tick, and Finish; what the game hears is queued by Post and raised at
 * the end of a later frame. m_playing spans the whole show, from the accepted call until its
 * result is delivered, and blocks a second one. m_video ties a presenter's report to its own show,
 * so a late report cannot end another video.
 */
#include "engine/platform/RewardedVideoServiceDesktop.h"

#include <algorithm>

#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

namespace {

constexpr const char* kPresenterFailed = "Rewarded video presenter failed: ";

// Headless runs have nothing to look at: the video is its length of real time.
class TimedPresenter : public RewardedVideoPresenter {
public:
    void Begin(float lengthSeconds, Finished finished) override {
        // The end is an absolute time: a 3 second video begun at 10.0 finishes on the first Tick
        // at or after 13.0.
        m_end = Time::realtimeAsDouble() + lengthSeconds;
        m_finished = std::move(finished);
    }
    void Tick() override {
        if (!m_finished || Time::realtimeAsDouble() < m_end) return;
        // The callback is taken out and the member cleared before the call, so it fires once. The
        // service keeps ticking until the result is delivered in the next frame, and those Ticks
        // must do nothing.
        auto finished = std::move(m_finished);
        m_finished = nullptr;
        finished(Outcome::Watched);
    }

private:
    double m_end = 0;
    Finished m_finished;
};

} // namespace

// Matches exact lower-case words only; for other text it returns false and leaves out untouched.
bool ParseRewardedVideoSetting(std::string_view text, RewardedVideoSetting& out) {
    if (text == "ready") out = RewardedVideoSetting::Ready;
    else if (text == "none") out = RewardedVideoSetting::None;
    else if (text == "fail") out = RewardedVideoSetting::Fail;
    else return false;
    return true;
}

const char* RewardedVideoSettingName(RewardedVideoSetting setting) {
    switch (setting) {
    case RewardedVideoSetting::Ready: return "ready";
    case RewardedVideoSetting::None: return "none";
    case RewardedVideoSetting::Fail: return "fail";
    }
    return "ready";
}

RewardedVideoServiceDesktop::RewardedVideoServiceDesktop(RewardedVideoSetting setting,
                                                         std::unique_ptr<RewardedVideoPresenter> presenter)
    : m_setting(setting), m_presenter(presenter ? std::move(presenter) : std::make_unique<TimedPresenter>()) {
    World::Get().onEndOfFrame.Add(Delegate<void()>::Bind<&RewardedVideoServiceDesktop::EndOfFrame>(this));
}

// The delegate must match the one added in the constructor, or the world would go on calling a
// destroyed object.
RewardedVideoServiceDesktop::~RewardedVideoServiceDesktop() {
    World::Get().onEndOfFrame.Remove(Delegate<void()>::Bind<&RewardedVideoServiceDesktop::EndOfFrame>(this));
}

void RewardedVideoServiceDesktop::SetPresenter(std::unique_ptr<RewardedVideoPresenter> presenter) {
    // This already holds between the show call and Open, so the presenter cannot be swapped in
    // that gap either.
    if (m_playing) {
        Log::Warning("Rewarded video: cannot change the presenter while a video plays");
        return;
    }
    m_presenter = presenter ? std::move(presenter) : std::make_unique<TimedPresenter>();
}

void RewardedVideoServiceDesktop::Init(const std::string& appKey, const std::vector<AdUnit>& adUnits) {
    if (m_initialized) {
        Log::Warning("Rewarded video: already initialised");
        return;
    }
    bool rewarded = std::find(adUnits.begin(), adUnits.end(), AdUnit::RewardedVideo) != adUnits.end();
    // A refused call leaves m_initialized false, so Init can be tried again with correct
    // arguments.
    if (appKey.empty() || !rewarded) {
        Log::Error(appKey.empty() ? "Rewarded video: no application key" : "Rewarded video: no rewarded-video ad unit");
        return;
    }
    m_initialized = true;
    Log::Info(std::string("Rewarded video: desktop service initialised, availability ") + RewardedVideoSettingName(m_setting));
    // The first video "loads" in the next frame.
    Post([this] { onRewardedVideoAvailabilityChanged.Raise(IsRewardedVideoAvailable()); });
}

void RewardedVideoServiceDesktop::ValidateIntegration() {
    Log::Info(std::string("Rewarded video integration: desktop service, ") + (m_initialized ? "initialised" : "not initialised") +
              ", network tracking " + (m_trackNetwork ? "on" : "off"));
}

void RewardedVideoServiceDesktop::ShouldTrackNetworkState(bool track) { m_trackNetwork = track; }

// The Fail setting counts as available, which lets a show get far enough to fail.
bool RewardedVideoServiceDesktop::IsRewardedVideoAvailable() const {
    return m_initialized && !m_playing && m_setting != RewardedVideoSetting::None;
}

void RewardedVideoServiceDesktop::ShowRewardedVideo() {
    ++m_shows;
    // Checked before availability, which is also false without Init; the other order would report
    // 509 here instead of 508.
    if (!m_initialized) return Fail(NOT_INITIALIZED_ERROR, "Rewarded video is not initialised");
    if (!IsRewardedVideoAvailable()) return Fail(NOT_AVAILABLE_ERROR, "No rewarded video available");
    if (m_setting == RewardedVideoSetting::Fail) return Fail(FORCED_FAILURE_ERROR, "Rewarded video failed to show");
    // Set now rather than in Open, so a second show in the same frame is refused with 509.
    m_playing = true;
    ++m_video;
    Post([this] { Open(); });
}

// A notification posted in frame 100 is stamped 101, so the end-of-frame pass of frame 100 holds
// it back and the caller returns before hearing anything.
void RewardedVideoServiceDesktop::Post(std::function<void()> notification) {
    m_pending.push_back({Time::frameCount() + 1, std::move(notification)});
}

void RewardedVideoServiceDesktop::Fail(int code, const char* description) {
    Log::Warning(std::string("Rewarded video: ") + description);
    RewardedVideoError error{code, description};
    Post([this, error] { onRewardedVideoAdShowFailed.Raise(error); });
}

void RewardedVideoServiceDesktop::Open() {
    onRewardedVideoAdOpened.Raise();
    onRewardedVideoAvailabilityChanged.Raise(false);
    // The first show makes m_video 1 and captures 1 here. Finish raises it to 2, so another report
    // carrying 1 no longer matches and is dropped.
    unsigned video = m_video;
    bool begun = GuardedCall(
        [&] {
            m_presenter->Begin(m_videoSeconds, [this, video](RewardedVideoPresenter::Outcome outcome) {
                if (video == m_video && m_playing) Finish(outcome);
            });
        },
        kPresenterFailed);
    // A presenter that fails to start still needs an outcome, otherwise m_playing would stay true
    // and block later shows.
    if (!begun) Finish(RewardedVideoPresenter::Outcome::Failed);
}

// Only queues the result. m_playing stays true until the queued step runs, so no new show can slip
// in before this one's notifications.
void RewardedVideoServiceDesktop::Finish(RewardedVideoPresenter::Outcome outcome) {
    ++m_video; // later reports of this video are ignored
    Post([this, outcome] {
        // Cleared before the events, so a handler can start the next video directly. In that case
        // the availability raised at the end is false again.
        m_playing = false;
        switch (outcome) {
        case RewardedVideoPresenter::Outcome::Watched:
            // The reward comes before the close, so a close handler can already see that it was
            // earned.
            onRewardedVideoAdRewarded.Raise(RewardedVideoPlacement{"DefaultRewardedVideo", "Reward", 1});
            onRewardedVideoAdClosed.Raise();
            break;
        case RewardedVideoPresenter::Outcome::Closed: onRewardedVideoAdClosed.Raise(); break;
        case RewardedVideoPresenter::Outcome::Failed:
            onRewardedVideoAdShowFailed.Raise(RewardedVideoError{FORCED_FAILURE_ERROR, "Rewarded video failed to show"});
            break;
        }
        onRewardedVideoAvailabilityChanged.Raise(IsRewardedVideoAvailable());
    });
}

void RewardedVideoServiceDesktop::EndOfFrame() {
    // Ticking comes before delivery: a video opened in this pass gets its first Tick in the next
    // frame, and a result reported by Tick waits until then too.
    if (m_playing && m_presenter) {
        if (!GuardedCall([&] { m_presenter->Tick(); }, kPresenterFailed)) Finish(RewardedVideoPresenter::Outcome::Failed);
    }
    if (m_pending.empty()) return;
    long now = Time::frameCount();
    // Due entries are moved out first because a notification may call Post, which would change
    // m_pending while it is being walked. They run in the order they were posted.
    std::vector<Pending> due;
    std::erase_if(m_pending, [&](Pending& p) {
        if (p.frame > now) return false;
        due.push_back(std::move(p));
        return true;
    });
    for (auto& p : due) GuardedCall(p.notification, "Rewarded video notification failed: ");
}

} // namespace engine
