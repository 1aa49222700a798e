#include "game/ui/DailyChallengePanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Text.h"
#include "game/app/states/MainState.h"
#include "game/app/states/States.h"
#include "game/design_data/DB.h"
#include "game/race/GameController.h"
#include "game/ui/LocalizationManager.h"
#include "game/util/Format.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(DailyChallengePanel, BaseGUIPanel, dbManager)

namespace {
bool g_openedInGame = false;

void SetText(const engine::Ref<engine::Text>& t, const std::string& s) {
    if (engine::Text* text = t.get()) text->SetText(s);
}
} // namespace

void DailyChallengePanel::OpenToday() {
    GameController::daily = DailyChallenge{DailyChallenge::Today(), {}};
    g_openedInGame = true;
    engine::Log::Info("Daily challenge opened: " + GameController::daily->Date());
    States::TryRestart<MainState>();
}

void DailyChallengePanel::LeaveDaily() {
    GameController::daily.reset();
    g_openedInGame = false;
    States::TryRestart<MainState>();
}

void DailyChallengePanel::AfterDailyRace() {
    if (!g_openedInGame) return;
    GameController::daily.reset();
    g_openedInGame = false;
}

void DailyChallengePanel::OnEnable() {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    GameController* gc = GameController::Instance();
    const DailyChallenge* daily = gc ? gc->dailyChallenge() : nullptr;
    if (!daily) return;
    SetText(dateText, daily->Date());
    SetText(bestText, gc->dailyBestBefore() > 0
                          ? Format(LocalizationManager::GetLocale("daily_best"), gc->dailyBestBefore())
                          : LocalizationManager::GetLocale("daily_no_best"));
    const DailyChallengeSettings& s = daily->settings;
    SetText(rewardText,
            Format(LocalizationManager::GetLocale("daily_reward"), s.rewardGems, s.newBestBonusGems));
    SetText(carText, Format(LocalizationManager::GetLocale("daily_same_car"), gc->playerCarMeta().name,
                            s.engineLvl, s.wheelsLvl, s.turboLvl));
}

void DailyChallengePanel::OnBackButtonClick() {
    LeaveDaily();
}

void DailyChallengePanel::OnGlobalBackButtonClick() {
    LeaveDaily();
}

void DailyChallengePanel::Register() {
    using P = DailyChallengePanel;
    engine::ComponentRegistry::Get()
        .Add<P>("DailyChallengePanel")
        .Inherit("BaseGUIPanel")
        .Field("dateText", &P::dateText)
        .Field("bestText", &P::bestText)
        .Field("rewardText", &P::rewardText)
        .Field("carText", &P::carText);
    engine::EventBindings::Get().Add<P>("DailyChallengePanel", "OnBackButtonClick", &P::OnBackButtonClick);
}

} // namespace drift
