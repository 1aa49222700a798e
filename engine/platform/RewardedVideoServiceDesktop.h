#pragma once
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/platform/RewardedVideoPresenter.h"
#include "engine/platform/RewardedVideoService.h"

namespace engine {

// Whether the desktop has a video to show: `ready`, `none`, or `fail` (one seems available but
// every show fails). The command line's --ads.
enum class RewardedVideoSetting { Ready, None, Fail };
bool ParseRewardedVideoSetting(std::string_view text, RewardedVideoSetting& out);
const char* RewardedVideoSettingName(RewardedVideoSetting setting);

// The desktop stand-in for the advertising SDK. A show opens in the next frame, plays for
// VIDEO_SECONDS of real time through the presenter, then rewards and closes; no video is
// available while one plays. Notifications are delivered from the world's end-of-frame pass.
class RewardedVideoServiceDesktop : public RewardedVideoService {
public:
    static constexpr float VIDEO_SECONDS = 3.f;
    static constexpr int NOT_AVAILABLE_ERROR = 509;
    static constexpr int FORCED_FAILURE_ERROR = 520;
    static constexpr int NOT_INITIALIZED_ERROR = 508;

    // `setting` is read at every availability question and show; a null presenter is the headless
    // one (the video is its length of real time).
    explicit RewardedVideoServiceDesktop(RewardedVideoSetting setting = RewardedVideoSetting::Ready,
                                         std::unique_ptr<RewardedVideoPresenter> presenter = nullptr);
    ~RewardedVideoServiceDesktop() override;
    RewardedVideoServiceDesktop(const RewardedVideoServiceDesktop&) = delete;
    RewardedVideoServiceDesktop& operator=(const RewardedVideoServiceDesktop&) = delete;

    void SetAvailabilitySetting(RewardedVideoSetting setting) { m_setting = setting; }
    RewardedVideoSetting availabilitySetting() const { return m_setting; }

    // Null brings back the headless presenter. Not while a video plays.
    void SetPresenter(std::unique_ptr<RewardedVideoPresenter> presenter);
    void SetVideoLength(float seconds) { m_videoSeconds = seconds; }

    void Init(const std::string& appKey, const std::vector<AdUnit>& adUnits) override;
    bool IsInitialized() const override { return m_initialized; }
    void ValidateIntegration() override;
    void ShouldTrackNetworkState(bool track) override;
    bool IsRewardedVideoAvailable() const override;
    void ShowRewardedVideo() override;

    bool isPlaying() const { return m_playing; }
    int showCount() const { return m_shows; }

private:
    void Post(std::function<void()> notification);
    void Fail(int code, const char* description);
    void Open();
    void Finish(RewardedVideoPresenter::Outcome outcome);
    void EndOfFrame();

    RewardedVideoSetting m_setting;
    struct Pending {
        long frame;
        std::function<void()> notification;
    };
    std::vector<Pending> m_pending;
    std::unique_ptr<RewardedVideoPresenter> m_presenter;
    float m_videoSeconds = VIDEO_SECONDS;
    bool m_initialized = false;
    bool m_trackNetwork = false;
    bool m_playing = false;
    int m_shows = 0;
    unsigned m_video = 0; // which show a presenter's report belongs to
};

} // namespace engine
