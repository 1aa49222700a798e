#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/ui/BaseGUIPanel.h"

#include <optional>
#include <vector>

namespace engine {
class GameObject;
class RectTransform;
class Text;
} // namespace engine

namespace drift {

class DB;
class GDManager;
class GUIManager;

// The result screen: track number, score against target, stars and the gem reward, taken as it is
// (the just-claim button, offered after a short delay) or multiplied by watching a rewarded video.
// The reward is paid exactly once, saved at once, and the next race starts after the gems have flown
// to the top bar.
class RaceFinishedPanel : public BaseGUIPanel {
public:
    DI::Dependency<GUIManager> guiManager;
    DI::Dependency<GDManager> gdManager;
    DI::Dependency<DB> dbManager;

    engine::Ref<engine::Text> bonusAdMultiplierText, bonusAdAdditionalGemsText, justClaimBonusText;
    engine::Ref<engine::Text> levelNumText, scoresValueText, collectedGemsValueText;
    engine::Ref<engine::GameObject> justClaimBonusButtonGO, gameIconForGemsAnimationFromAds,
        gameIconForGemsAnimationFromJusrClaim, noHPImageGO, activeStarGO, passiveStarGO, starsParent,
        scoresPanelGO, collectedGemsPanelGO, unlockTipPanelGO;
    // The daily challenge's result shows the day's best where the campaign's shows the track.
    std::vector<engine::Ref<engine::GameObject>> campaignOnlyGOs, dailyOnlyGOs;
    engine::Ref<engine::Text> dailyBestText;
    // What the server made of the attempt (verified and its place, refused, waiting, offline).
    engine::Ref<engine::Text> dailyVerdictText;
    engine::Ref<engine::GameObject> dailyNewBestGO;
    // COPY and PASTE: they settle with the other buttons (a COPY before the race's replay is kept
    // would copy the race before).
    std::vector<engine::Ref<engine::GameObject>> shareButtonGOs;
    // The video button; hidden when no multiplier is on offer (no video ready).
    engine::Ref<engine::GameObject> watchAdButtonGO;
    // Slides up from below as the screen opens, while the dimming behind it fades in: the race (a
    // wrecked car tumbling, say) stays in view for a moment.
    engine::Ref<engine::RectTransform> slideInWindow;
    static constexpr float SLIDE_IN_SECONDS = 0.35f;

    // The result screen opens the moment a race ends, often under a finger still steering: its buttons
    // take presses only after this settle time (real seconds).
    static constexpr float BUTTONS_SETTLE_SECONDS = 0.5f;
    bool buttonsListening() const { return m_buttonsListening; }

    engine::Vector3 gemsAnimationTarget;
    int baseGemsReward = 20;
    bool baseRewardClaimed = false;
    float animationDelayForBonuses = 2;

    // Races finished in this run; the run quits after paying the last of `GameConfig::racesToPlay`.
    static int racesFinished;

    int videoMultiplier() const;
    // Whether the video button is worth showing: a video is ready and nothing was paid yet.
    bool IsVideoOffered() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnJustClaimButtonClick();
    void OnWatchBonusAddButtonClick();
    void OnGlobalBackButtonClick() override;

    void UpdateControls();
    void ShowDailyVerdict();
    void SpawnStar(engine::GameObject* starGO);
    void PlayVibrationsIfNeed();
    // Back to the garage: unpauses and restarts the main state, which loads the next race's road.
    void GoToRace();
    void OnAfterRaceAdWatched();
    void ProcessAfterClaimHardMoney();

    static void Register();
    DI_DECLARE_DEPENDENCIES();

private:
    void AddRaceCountersToProgress();
    void SetButtonsListening(bool listening);
    void Claim();
    void PayReward(int gems, const char* how);
    engine::Vector3 IconPosition(engine::GameObject* icon) const;
    static engine::Task VibrationBurst();
    static engine::Task QuitOnceSavesLanded();
    // The earned stars pop in one after another, each with its own, higher note.
    engine::Task PopStars(std::vector<engine::Ref<engine::GameObject>> stars);
    engine::Task SlideIn();
    std::optional<engine::Vector2> m_windowHome;
    float m_backdropAlpha = -1;

    std::vector<engine::Ref<engine::GameObject>> m_spawnedStars;
    bool m_buttonsListening = false;
};

} // namespace drift
