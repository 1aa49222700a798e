/*
 * Runs the screen after a race: it works out stars and gems, pays the reward once, and starts the
 * next race. Enabling the panel adds the race's counters to the player's progress, fills the
 * widgets and slides the window in. The reward leaves by one of two paths, a plain claim or a
 * watched video that multiplies it. Both set baseRewardClaimed before paying, and that flag shuts
 * the other path out. After a delay for the gem animation both end in GoToRace, which restarts the
 * main state or quits after a set number of races.
 */
#include "game/ui/RaceFinishedPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/ObjectCopy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/GameServices.h"
#include "engine/platform/Haptics.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/core/Time.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Text.h"
#include "game/app/states/MainState.h"
#include "game/app/states/States.h"
#include "game/cars/Car.h"
#include "game/cars/ScoresController.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/framework/TimeHelper.h"
#include "game/progress/UserDataController.h"
#include "game/race/GameController.h"
#include "game/race/RaceReward.h"
#include "game/services/AdsManager.h"
#include "game/services/GameConfig.h"
#include "game/ui/DailyBoard.h"
#include "game/ui/DailyChallengePanel.h"
#include "game/ui/GUIManager.h"
#include "game/ui/LocalizationManager.h"
#include "game/ui/MainTopPanel.h"
#include "game/ui/UISounds.h"
#include "game/util/Format.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace drift {

using engine::Log;

DI_DEFINE_DEPENDENCIES(RaceFinishedPanel, BaseGUIPanel, guiManager, gdManager, dbManager)

int RaceFinishedPanel::racesFinished = 0;

namespace {
// An unset reference is skipped here and in SetText, so a layout may leave widgets out.
void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (engine::GameObject* g = go.get()) g->SetActive(active);
}
void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (engine::Text* text = t.get()) text->SetText(s);
}
// Runs `action` on this panel after `delay` seconds of real time, unless the panel is gone by then.
void After(float delay, RaceFinishedPanel* panel, void (RaceFinishedPanel::*action)()) {
    // The callback holds a reference, not the raw pointer, because the panel can be destroyed
    // before the delay ends.
    engine::Ref<RaceFinishedPanel> ref(panel);
    TimeHelper::AddCallback(delay, engine::Action([ref, action] {
                                if (RaceFinishedPanel* p = ref.get()) (p->*action)();
                            }));
}
} // namespace

// Used for the button texts and for the payout alike, so the amount shown is the amount paid.
// Without settings the default of CommonSettings applies.
int RaceFinishedPanel::videoMultiplier() const {
    const CommonSettings* s = dbManager ? dbManager->GetCommonSettings() : nullptr;
    return s ? s->afterRaceWatchAdMultiplyer : CommonSettings{}.afterRaceWatchAdMultiplyer;
}

bool RaceFinishedPanel::IsVideoOffered() const {
    return !baseRewardClaimed && AdsManager::IsAdvertismentReady();
}

void RaceFinishedPanel::OnEnable() {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    try {
        auto* top = guiManager ? guiManager->GetPanelFromInstances<MainTopPanel>() : nullptr;
        // Found once per enable and kept for both gem animations. Without a top panel or icon the
        // gems fly to this panel's own position.
        gemsAnimationTarget = IconPosition(top ? top->GetGemsCountIcon() : nullptr);
    } catch (...) {
        engine::LogCurrentException("RaceFinishedPanel: no gem icon to fly to: ");
    }
    // Must be reset before UpdateControls, which reads it through IsVideoOffered to decide on the
    // video button.
    baseRewardClaimed = false;
    if (gdManager) gdManager->SetPause(false);
    if (const CommonSettings* s = dbManager ? dbManager->GetCommonSettings() : nullptr)
        baseGemsReward = s->raceFinishedHardMoneyReward;
    UpdateControls();
    DailyBoard::onAttemptChanged().Subscribe(
        engine::Delegate<void()>::Bind<&RaceFinishedPanel::ShowDailyVerdict>(this));
    // Counted on arrival and not on claiming, so the race counts whichever way the reward is
    // taken.
    AddRaceCountersToProgress();
    // A tap left over from driving could otherwise claim the reward before the player has seen it.
    // The callback below wakes the buttons again.
    SetButtonsListening(false);
    StartTask(SlideIn());
    engine::Ref<RaceFinishedPanel> self(this);
    TimeHelper::AddCallback(BUTTONS_SETTLE_SECONDS, engine::Action([self] {
                                if (RaceFinishedPanel* p = self.get()) p->SetButtonsListening(true);
                            }));
}

void RaceFinishedPanel::OnDisable() {
    DailyBoard::onAttemptChanged().Remove(engine::Delegate<void()>::Bind<&RaceFinishedPanel::ShowDailyVerdict>(this));
    BaseGUIPanel::OnDisable();
}

// Called from UpdateControls and again whenever the daily attempt changes, since the verdict may
// come after the panel opens. Outside a daily the line is empty, which hides the text object.
void RaceFinishedPanel::ShowDailyVerdict() {
    GameController* gc = GameController::Instance();
    std::string line = gc && gc->isDaily() ? DailyBoard::AttemptText() : "";
    if (engine::Text* t = dailyVerdictText.get()) {
        t->gameObject()->SetActive(!line.empty());
        t->SetText(line);
    }
}

// Greyed while settling: the buttons visibly wake up rather than silently ignore a tap.
void RaceFinishedPanel::SetButtonsListening(bool listening) {
    // The claim and video click handlers test this flag too, so they ignore a click even if no
    // Button component was found to grey out.
    m_buttonsListening = listening;
    std::vector<engine::GameObject*> buttons{watchAdButtonGO.get(), justClaimBonusButtonGO.get()};
    for (auto& share : shareButtonGOs) buttons.push_back(share.get());
    for (engine::GameObject* go : buttons)
        if (go)
            if (auto* button = go->GetComponentInChildren<engine::Button>(true)) button->interactable = listening;
}

void RaceFinishedPanel::AddRaceCountersToProgress() {
    GameController* gc = GameController::Instance();
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    if (!gc || !progress) return;
    progress->setZombiesCounter(progress->zombiesCounter() + gc->collectedZombiesCount);
    progress->totalZombiesCounter += gc->collectedZombiesCount;
    progress->totalGemsCounter += gc->collectedGemsCount;
    // A race without this trick has no entry in the map; it counts as 0.
    auto balls = gc->tricksDone.find(DrivingTricks::Ball);
    progress->totalBallsCounter += balls == gc->tricksDone.end() ? 0 : balls->second;
}

// Fills the whole panel from the finished race. It also settles baseGemsReward, which both payout
// paths use later, so it has to run before either can be taken.
void RaceFinishedPanel::UpdateControls() {
    GameController* gc = GameController::Instance();
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    const JSONDataHolder* data = dbManager ? dbManager->dataHolder() : nullptr;
    const int multiplier = videoMultiplier();

    // The track just raced: by now the race controller may have moved the player on to the next one.
    SetText(levelNumText, Format("{0}", gc         ? gc->currentTrackGenerationData().trackNum
                                        : progress ? progress->currentTrack()
                                                   : 0));
    // A daily attempt is measured against the day's best (this one included).
    const bool daily = gc && gc->isDaily();
    for (auto& go : campaignOnlyGOs) SetActive(go, !daily);
    for (auto& go : dailyOnlyGOs) SetActive(go, daily);
    SetActive(dailyNewBestGO, false);
    if (daily) {
        // Rounded before comparing, so a fraction alone is no new best. With 1200 as the earlier
        // best, 1200.4 becomes 1200 and shows no badge, while 1200.6 becomes 1201 and does. An
        // equal score is not a new best.
        long score = std::lround(gc->scoresController->GetPlayerCurrentScore());
        SetText(dailyBestText, Format(LocalizationManager::GetLocale("daily_result_best"), std::max(score, gc->dailyBestBefore())));
        SetActive(dailyNewBestGO, score > gc->dailyBestBefore());
    }
    ShowDailyVerdict();
    SetText(bonusAdMultiplierText,
            Format(LocalizationManager::GetLocale("race_finished_bonus_x"), multiplier));

    // The plain claim button appears only after the delay, which leaves the video offer alone on
    // screen at first. The back key can claim during that time.
    SetActive(justClaimBonusButtonGO, false);
    float delay = data ? data->commonSettings.noThanksDelayButton : CommonSettings{}.noThanksDelayButton;
    engine::Ref<engine::GameObject> claimButton = justClaimBonusButtonGO;
    engine::Ref<RaceFinishedPanel> self(this);
    TimeHelper::AddCallback(delay, engine::Action([claimButton, self] {
                                RaceFinishedPanel* p = self.get();
                                // The video path hides the button for good.
                                if (p && !p->baseRewardClaimed) SetActive(claimButton, true);
                            }));

    Car* car = gc ? gc->playerCar() : nullptr;
    // No controller or no car counts as a wreck here.
    bool alive = car && car->currentHP() > 0;
    SetActive(noHPImageGO, !alive);

    ScoresController* scores = gc ? gc->scoresController.get() : nullptr;
    if (scores)
        SetText(scoresValueText,
                Format("{0:f0}/{1:f0}", scores->GetPlayerCurrentScore(), scores->GetTrackTargetScores()));
    // Without a scores controller the player still gets one star.
    int stars = scores ? scores->GetCurrentLevelScoresStars() : 1;

    bool bonus = gc && gc->currentGameMode() == GameMode::BonusLvl;

    SetActive(scoresPanelGO, !bonus);
    SetActive(collectedGemsPanelGO, bonus);
    int gems = gc ? gc->collectedGemsCount : 0;
    SetText(collectedGemsValueText, Format("{0}", gems));

    // The panel can be enabled more than once; stars from the last time would otherwise pile up in
    // the row.
    for (auto& s : m_spawnedStars)
        if (engine::GameObject* go = s.get()) engine::Destroy(go);
    m_spawnedStars.clear();
    // A row without stars would leave an empty band above the wreck heart or the bonus gems.
    SetActive(starsParent, alive && !bonus);
    if (alive) {
        SetActive(unlockTipPanelGO, false);
        if (!bonus) {
            SetActive(unlockTipPanelGO, stars != 3 && !daily); // the daily opens no track
            for (int i = 0; i < stars; ++i) SpawnStar(activeStarGO.get());
            // Copied before the passive stars join the list, so that only earned ones pop. With 2
            // stars, two active copies start at scale zero and one passive copy stands there from
            // the start.
            std::vector<engine::Ref<engine::GameObject>> earned(m_spawnedStars.begin(), m_spawnedStars.end());
            for (auto& star : earned) star->transform()->setLocalScale(engine::Vector3::zero()); // until they pop
            for (int i = stars; i < 3; ++i) SpawnStar(passiveStarGO.get());
            // The task gets its own list, because m_spawnedStars is cleared the next time the
            // panel is filled.
            StartTask(PopStars(std::move(earned)));
        }
    } else {
        SetActive(unlockTipPanelGO, !daily);
    }

    baseGemsReward =
        RaceReward::BaseGems(data, bonus, gc ? gc->currentTrackGenerationData().trackSettingsId : std::string(), stars, gems);
    if (gc && gc->isDaily() && data) {
        // The daily pays what the design data says, more for a new best of the day.
        const DailyChallengeSettings& daily = data->dailyChallenge;
        // The same rounding and strict comparison as for the badge above, so badge and bonus go
        // together. With 20 reward gems, 10 bonus gems and a multiplier of 3, a new best makes the
        // base 30 and the video text 90. A wreck does not lower the daily reward.
        bool best = std::lround(gc->scoresController->GetPlayerCurrentScore()) > gc->dailyBestBefore();
        baseGemsReward = daily.rewardGems + (best ? daily.newBestBonusGems : 0);
    }
    // Has to come after the daily override above, or the buttons would promise the campaign
    // amount.
    SetText(bonusAdAdditionalGemsText, Format("{0}", multiplier * baseGemsReward));
    SetText(justClaimBonusText, Format("{0}", baseGemsReward));
    SetActive(watchAdButtonGO, IsVideoOffered());

    // The templates are hidden only after the copies have been made from them.
    SetActive(activeStarGO, false);
    SetActive(passiveStarGO, false);

    if (stars == 3 && gdManager) gdManager->TryShowInAppReview();
}

void RaceFinishedPanel::SpawnStar(engine::GameObject* starGO) {
    if (!starGO) return;
    engine::GameObject* parent = starsParent.get();
    engine::GameObject* copy = engine::Instantiate(*starGO, parent ? parent->transform() : nullptr);
    if (!copy) return;
    // The template may already be hidden from an earlier fill, so the copy is switched on
    // explicitly.
    copy->SetActive(true);
    m_spawnedStars.push_back(copy);
}

// Pops the earned stars one after another. Each takes five frames plus 0.2 seconds, so after the
// first wait of 0.35 the third star starts at 0.75 seconds plus ten frames, about 0.92 at 60
// frames per second.
engine::Task RaceFinishedPanel::PopStars(std::vector<engine::Ref<engine::GameObject>> stars) {
    // Stars can be destroyed while the task waits, so each step looks the object up again.
    auto scaleOf = [](const engine::Ref<engine::GameObject>& star, float s) {
        if (engine::GameObject* go = star.get()) go->transform()->setLocalScale({s, s, s});
    };
    co_await engine::WaitForSecondsRealtime{0.35f};
    for (size_t i = 0; i < stars.size(); ++i) {
        UISounds::PlayStarPop(int(i));
        // Overshoot, then settle: a pop rather than a fade.
        for (float s : {0.6f, 1.2f, 1.25f, 1.1f, 1.0f}) {
            scaleOf(stars[i], s);
            co_await engine::NextFrame{};
        }
        co_await engine::WaitForSecondsRealtime{0.2f};
    }
}

// Moves the window to its place and brings the backdrop up to its full alpha. It runs on unscaled
// time, so a changed time scale does not slow it.
engine::Task RaceFinishedPanel::SlideIn() {
    engine::RectTransform* window = slideInWindow.get();
    auto* backdrop = gameObject()->GetComponent<engine::Image>();
    if (!window) co_return;
    // Home position and alpha are read only the first time. Reading them again after an
    // interrupted slide would take a half-way state as the goal. A negative alpha means not read
    // yet.
    if (!m_windowHome) m_windowHome = window->anchoredPosition();
    if (backdrop && m_backdropAlpha < 0) m_backdropAlpha = backdrop->color.a;
    engine::Ref<engine::RectTransform> ref(window);
    const float drop = 1400;
    for (float t = 0; t < SLIDE_IN_SECONDS; t += engine::Time::unscaledDeltaTime()) {
        // Halfway through the time k is 1 - 0.5 * 0.5 = 0.75, so the window is still 350 of the
        // 1400 units away and the backdrop has three quarters of its alpha.
        float k = 1 - (1 - t / SLIDE_IN_SECONDS) * (1 - t / SLIDE_IN_SECONDS); // eases out
        if (engine::RectTransform* w = ref.get()) w->SetAnchoredPosition(*m_windowHome + engine::Vector2{0, -drop * (1 - k)});
        if (backdrop) backdrop->color.a = m_backdropAlpha * k;
        co_await engine::NextFrame{};
    }
    // The last step of the loop stops short of k = 1, so the exact end values are set here.
    if (engine::RectTransform* w = ref.get()) w->SetAnchoredPosition(*m_windowHome);
    if (backdrop) backdrop->color.a = m_backdropAlpha;
}

// Adds the gems and saves. It has no guard against a second call: callers must check and set
// baseRewardClaimed first. Without progress data nothing is paid or saved.
void RaceFinishedPanel::PayReward(int gems, const char* how) {
    UISounds::PlayClaim();
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    if (!progress) return;
    progress->setHardMoney(progress->hardMoney() + gems);
    progress->pendingRaceReward = 0; // paid in this very save, so never again at the next start
    progress->SaveUserDataLocalAndOnCloud();
    Log::Info(Format("Race reward paid: {0} gems ({1})", gems, how));
}

void RaceFinishedPanel::OnJustClaimButtonClick() {
    if (m_buttonsListening) Claim();
}

// The plain claim, reached from the button or straight from the back key. The flag is set before
// paying, so a video that ends later finds it and pays nothing more.
void RaceFinishedPanel::Claim() {
    if (baseRewardClaimed) return;
    baseRewardClaimed = true;
    SetActive(watchAdButtonGO, false);
    PayReward(baseGemsReward, "claimed");
    PlayGemsAnimation(IconPosition(gameIconForGemsAnimationFromJusrClaim.get()), gemsAnimationTarget,
                      gameIconForGemsAnimationFromJusrClaim.get(), 8);
    PlayVibrationsIfNeed();
    // The gems are already saved at this point; the delay only gives the animation time to play.
    After(animationDelayForBonuses, this, &RaceFinishedPanel::ProcessAfterClaimHardMoney);
}

void RaceFinishedPanel::OnWatchBonusAddButtonClick() {
    if (baseRewardClaimed || !m_buttonsListening || AdsManager::IsVideoShowing()) return;
    engine::Ref<RaceFinishedPanel> ref(this);
    // Nothing is marked as claimed until the callback arrives. If it never does, the plain claim
    // stays open.
    AdsManager::ShowAds(engine::Action([ref] {
        if (RaceFinishedPanel* p = ref.get()) p->OnAfterRaceAdWatched();
    }));
}

void RaceFinishedPanel::OnAfterRaceAdWatched() {
    if (baseRewardClaimed) return;
    baseRewardClaimed = true;
    SetActive(justClaimBonusButtonGO, false);
    SetActive(watchAdButtonGO, false);
    PayReward(videoMultiplier() * baseGemsReward, "video");
    engine::Ref<RaceFinishedPanel> ref(this);
    // The gems start flying at half the delay and the race follows at the full delay: with 2
    // seconds, at 1 and at 2.
    TimeHelper::AddCallback(0.5f * animationDelayForBonuses, engine::Action([ref] {
                                RaceFinishedPanel* p = ref.get();
                                if (!p) return;
                                engine::GameObject* icon = p->gameIconForGemsAnimationFromAds.get();
                                p->PlayGemsAnimation(p->IconPosition(icon), p->gemsAnimationTarget, icon, 16);
                                p->PlayVibrationsIfNeed();
                            }));
    After(animationDelayForBonuses, this, &RaceFinishedPanel::GoToRace);
}

// The first press claims; a further press skips what is left of the animation delay.
void RaceFinishedPanel::OnGlobalBackButtonClick() {
    // A key press is deliberate: no settle time.
    if (baseRewardClaimed)
        GoToRace();
    else
        Claim();
}

void RaceFinishedPanel::ProcessAfterClaimHardMoney() {
    GoToRace();
}

void RaceFinishedPanel::GoToRace() {
    if (gdManager) gdManager->SetPause(false);
    ++racesFinished;
    // A limit of 0 or less means no limit. With a limit of 3, the third finished race quits
    // instead of restarting.
    if (const int racesToPlay = GameConfig::Get().racesToPlay; racesToPlay > 0 && racesFinished >= racesToPlay) {
        Log::Info(Format("Played {0} races: quitting", racesFinished));
        TimeHelper::RunTask(QuitOnceSavesLanded());
        return;
    }
    DailyChallengePanel::AfterDailyRace();
    States::TryRestart<MainState>();
}

// The race's cloud commit is still on its way when the last reward is paid; an unattended run waits
// for it (the request times out by itself) so that what it reports as saved is saved.
engine::Task RaceFinishedPanel::QuitOnceSavesLanded() {
    static constexpr float MAX_WAIT_SECONDS = 10.0f;
    const auto start = std::chrono::steady_clock::now();
    // Ends when no request is in flight or when ten seconds have passed, whichever is first, and
    // quits in both cases. The steady clock keeps the limit independent of changes to the system
    // time.
    co_await engine::WaitUntil{[start] {
        return !engine::GameServices::Current().HasRequestsInFlight() ||
               std::chrono::steady_clock::now() - start > std::chrono::duration<float>(MAX_WAIT_SECONDS);
    }};
    engine::Application::Get().Quit();
}

void RaceFinishedPanel::PlayVibrationsIfNeed() {
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    if (!progress || !progress->userSettings.VibrateOn) return;
    TimeHelper::RunTask(VibrationBurst());
}

engine::Task RaceFinishedPanel::VibrationBurst() {
    co_await engine::WaitForSecondsRealtime{0.3f};
    for (int i = 0; i < 7; ++i) {
        engine::Haptics::Current().Play(engine::HapticPattern::LightImpact);
        co_await engine::WaitForSecondsRealtime{0.1f};
    }
}

engine::Vector3 RaceFinishedPanel::IconPosition(engine::GameObject* icon) const {
    return icon ? icon->transform()->position() : transform()->position();
}

void RaceFinishedPanel::Register() {
    using P = RaceFinishedPanel;
    // The strings are the names that fields and handlers are found by. A member can be renamed
    // freely, but its string, odd spelling included, has to match what refers to it.
    engine::ComponentRegistry::Get()
        .Add<P>("RaceFinishedPanel")
        .Inherit("BaseGUIPanel")
        .Field("bonusAdMultiplierText", &P::bonusAdMultiplierText)
        .Field("bonusAdAdditionalGemsText", &P::bonusAdAdditionalGemsText)
        .Field("justClaimBonusText", &P::justClaimBonusText)
        .Field("levelNumText", &P::levelNumText)
        .Field("scoresValueText", &P::scoresValueText)
        .Field("collectedGemsValueText", &P::collectedGemsValueText)
        .Field("justClaimBonusButtonGO", &P::justClaimBonusButtonGO)
        .Field("gameIconForGemsAnimationFromAds", &P::gameIconForGemsAnimationFromAds)
        .Field("gameIconForGemsAnimationFromJusrClaim", &P::gameIconForGemsAnimationFromJusrClaim)
        .Field("noHPImageGO", &P::noHPImageGO)
        .Field("activeStarGO", &P::activeStarGO)
        .Field("passiveStarGO", &P::passiveStarGO)
        .Field("starsParent", &P::starsParent)
        .Field("scoresPanelGO", &P::scoresPanelGO)
        .Field("collectedGemsPanelGO", &P::collectedGemsPanelGO)
        .Field("unlockTipPanelGO", &P::unlockTipPanelGO)
        .Field("watchAdButtonGO", &P::watchAdButtonGO)
        .Field("slideInWindow", &P::slideInWindow)
        .Field("campaignOnlyGOs", &P::campaignOnlyGOs)
        .Field("dailyOnlyGOs", &P::dailyOnlyGOs)
        .Field("dailyBestText", &P::dailyBestText)
        .Field("dailyVerdictText", &P::dailyVerdictText)
        .Field("dailyNewBestGO", &P::dailyNewBestGO)
        .Field("shareButtonGOs", &P::shareButtonGOs)
        .Field("animationDelayForBonuses", &P::animationDelayForBonuses);
    auto& b = engine::EventBindings::Get();
    b.Add<P>("RaceFinishedPanel", "OnJustClaimButtonClick", &P::OnJustClaimButtonClick);
    b.Add<P>("RaceFinishedPanel", "OnWatchBonusAddButtonClick", &P::OnWatchBonusAddButtonClick);
}

} // namespace drift
