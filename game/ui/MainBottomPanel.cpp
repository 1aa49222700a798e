/*
 * Drives the garage's bottom bar from the player's saved progress and the upgrade records.
 * Enabling the panel injects its managers and redraws everything for the last selected car; a
 * purchase then writes the new level and redraws only the upgrade buttons and the multiplier.
 * Presses on the three upgrade buttons meet in OnUpgradeButtonClick, which either takes gems at
 * once or asks for a video and grants the level from a callback. UpdateMultiplier leaves a flag
 * that Update reads each frame to pulse the multiplier. Work that finishes later holds a Ref to
 * the panel and does nothing if the panel is gone.
 */
#include "game/ui/MainBottomPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/GameServices.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/app/states/ShopState.h"
#include "game/app/states/States.h"
#include "game/cars/InputPanel.h"
#include "game/cars/ScoresController.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/framework/TimeHelper.h"
#include "game/progress/UserDataController.h"
#include "game/race/GameController.h"
#include "game/services/AdsManager.h"
#include "game/services/LeaderboardHelper.h"
#include "game/ui/BasePopupPanel.h"
#include "game/ui/CarUpgradeButton.h"
#include "game/ui/GUIManager.h"
#include "game/ui/LeaderboardPanel.h"
#include "game/util/Format.h"

#include <cmath>

namespace drift {

using engine::Log;

DI_DEFINE_DEPENDENCIES(MainBottomPanel, BaseGUIPanel, gdManager, dbManager, guiManager)

void MainBottomPanel::OnEnable() {
    // Injection comes first because the refresh below reads the managers.
    DI::DependencyInjector::MakeDependenciesInjected(this);
    UpdateControls();
}

void MainBottomPanel::UpdateControls() {
    UpdateUpgradeButtons();
    UpdateMultiplier();
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    // The sign shows whenever the count differs from the last one shown, not only when it has
    // grown.
    if (engine::GameObject* go = newCarIndicatorGO.get(); go && progress)
        go->SetActive(progress->GetAvailableCarsCount() != progress->lastAvailableCarsCountShowed);
}

void MainBottomPanel::UpdateMultiplier() {
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    if (!progress) return;
    float m = progress->GetScoresMultiplierForCar(progress->LastSelectedCarId);
    GameController* gc = GameController::Instance();
    // Without a running game controller the track counts as 0, so a multiplier of zero or more is
    // never marked low.
    float trackMultiplier =
        gc && gc->scoresController ? gc->scoresController->GetCurrentTrackMultiplyer() : 0.f;
    // Only a strictly smaller multiplier is low: 1.5 on a 1.5 track is fine, 1.4 is not. Update
    // reads this flag for the pulse, so it must be set even when the text widgets are absent.
    carMultiplayerIsLow = m < trackMultiplier;
    if (auto* t = carMultiplierText.get()) {
        t->SetText(Format("x{0:f2}", m));
        t->color = carMultiplayerIsLow ? carMultiplierTextLowColor : carMultiplierTextOKColor;
    }
    if (auto* back = carMultiplierBack.get())
        back->color = carMultiplayerIsLow ? carMultiplierLowColor : carMultiplierOKColor;
    if (auto* low = carMultiplierLowPanel.get()) low->SetActive(carMultiplayerIsLow);
}

void MainBottomPanel::Update() {
    engine::GameObject* root = carMultiplierRoot.get();
    if (!root) return;
    // While low, the scale swings between 0.97 and 1.03 about twice a second (12 radians per
    // second). Otherwise it is set back to exactly 1, so the pulse cannot stop halfway and leave
    // the widget enlarged.
    float s = carMultiplayerIsLow ? 1 + 0.03f * std::sin(12.f * engine::Time::time()) : 1.f;
    root->transform()->setLocalScale({s, s, s});
}

void MainBottomPanel::UpdateUpgradeButtons() {
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    if (!progress || !dbManager) return;
    for (auto& ref : upgradeButtons) {
        CarUpgradeButton* button = ref.get();
        if (!button) continue;
        const CarUpgrade* upgrade = dbManager->GetCarUpgrade(button->type);
        int c = progress->GetCurrentUpgradeLvl(progress->LastSelectedCarId, button->type);
        // A button offers the next level, not the current one. With c at 2 and maxLvl at 5 it
        // shows level 3 and the price of level 3; with c at 5 it shows level 5 as reached and not
        // for sale.
        if (upgrade && c >= upgrade->maxLvl) {
            button->SetState(upgrade, upgrade->maxLvl, true, false);
        } else {
            int p = upgrade ? upgrade->GetGemsPriceForLvl(c + 1) : 0;
            // Having exactly the price is enough, the same rule OnUpgradeButtonClick applies
            // before it takes gems.
            button->SetState(upgrade, c + 1, false, progress->hardMoney() >= p);
        }
    }
}

// Stores a level and redraws what depends on it. It neither checks nor charges anything, so the
// caller must have settled the price. The car is a parameter because a video's callback may run
// after another car was selected.
void MainBottomPanel::BuyLevel(UpgradeType type, int carId, int newLvl) {
    if (UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr)
        progress->SetCurrentUpgradeLvl(carId, type, newLvl);
    UpdateUpgradeButtons();
    UpdateMultiplier();
}

// Tries to buy the next level for the selected car and reports what came of it. Missing data, a
// level already at its maximum, too few gems, a swallowed press and an unavailable video all give
// Nothing and change no level or gems. VideoAsked means only that the video was requested; the
// level is granted later.
MainBottomPanel::UpgradeOutcome MainBottomPanel::OnUpgradeButtonClick(UpgradeType type) {
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    const CarUpgrade* upgrade = dbManager ? dbManager->GetCarUpgrade(type) : nullptr;
    if (!progress || !upgrade) return UpgradeOutcome::Nothing;
    int carId = progress->LastSelectedCarId;
    int c = progress->GetCurrentUpgradeLvl(carId, type);
    if (c >= upgrade->maxLvl) return UpgradeOutcome::Nothing;
    int p = upgrade->GetGemsPriceForLvl(c + 1);
    if (p == CarUpgrade::WATCH_VIDEO_PRICE) {
        auto burst = m_pressBurstAt.find(type);
        float now = engine::Time::realtimeSinceStartup();
        // Example with the 0.8 s gap: gems are spent at 10.0, a press at 10.5 is swallowed and
        // moves the mark to 10.5, and one at 11.2 is swallowed too, though 1.2 s have passed since
        // the purchase. A press at 12.1 comes 0.9 s after the last mark and gets through.
        if (burst != m_pressBurstAt.end() && now - burst->second < VIDEO_LEVEL_PRESS_GAP) {
            burst->second = now; // still tapping on: the burst goes on
            return UpgradeOutcome::Nothing;
        }
        if (AdsManager::IsVideoShowing() || !AdsManager::IsAdvertismentReady()) return UpgradeOutcome::Nothing;
        engine::Ref<MainBottomPanel> self(this);
        // The car and level are captured at the press, so the reward goes to the car it was asked
        // for, and a repeated callback would set the same level again instead of adding another.
        AdsManager::ShowAds(engine::Action([self, type, carId, c] {
            if (MainBottomPanel* panel = self.get()) {
                panel->BuyLevel(type, carId, c + 1);
                Log::Info(Format("Upgrade {0} bought: level {1} for a video", int(type), c + 1));
            }
        }));
        return UpgradeOutcome::VideoAsked;
    }
    if (progress->hardMoney() < p) return UpgradeOutcome::Nothing;
    // Gems are taken before BuyLevel because it redraws the buttons from the current balance. With
    // 50 gems and two levels at 30 each, the second must already be judged against the remaining
    // 20.
    progress->setHardMoney(progress->hardMoney() - p);
    // Starts the burst for this button alone; the other two kinds keep their own marks.
    m_pressBurstAt[type] = engine::Time::realtimeSinceStartup();
    BuyLevel(type, carId, c + 1);
    Log::Info(Format("Upgrade {0} bought: level {1} for {2} gems", int(type), c + 1, p));
    return UpgradeOutcome::Bought;
}

void MainBottomPanel::OnEngineBonusButtonClick() {
    OnUpgradeButtonClick(UpgradeType::Engine);
}
void MainBottomPanel::OnWheelsBonusButtonClick() {
    OnUpgradeButtonClick(UpgradeType::Wheels);
}
void MainBottomPanel::OnTurboBonusButtonClick() {
    OnUpgradeButtonClick(UpgradeType::Turbo);
}

void MainBottomPanel::OnCarsButtonClick() {
    // The shop screen is built separately; until its panel is in the content the button only says so,
    // rather than leaving the player in an empty scene.
    if (!engine::Resources::Resolve(std::string(GUIManager::GUI_PANELS_RESOURCES_PATH) + "ShopPanel",
                                    {".prefab.json"})) {
        Log::Info("Shop: the car shop is not in this build yet");
        return;
    }
    // The action captures nothing, so the change of state does not depend on this panel still
    // existing.
    TimeHelper::AddCallback(0.1f, engine::Action([] { States::Change<ShopState>(); }));
}

void MainBottomPanel::OnHoldToRideButtonClick() {
    if (guiManager) guiManager->Show<InputPanel>();
    Hide();
}

// Asks the services for the track board. A signed-in player needs nothing more; for the others a
// delayed check decides whether to show the sign-in popup.
void MainBottomPanel::OnRanksButtonClick() {
    const auto& ids = LeaderboardHelper::boardsIds();
    auto it = ids.find(LeaderboardHelper::LeaderboardType::TrackNum);
    if (it != ids.end()) engine::GameServices::Current().ShowLeaderboardUI(it->second);
    // Some services show nothing at all to a player who is signed out: then say why. The screen
    // comes asynchronously, so look a moment later.
    if (engine::GameServices::Current().IsAuthenticated()) return;
    engine::Ref<MainBottomPanel> self(this);
    TimeHelper::AddCallback(RANKS_ANSWER_SECONDS, engine::Action([self] {
        MainBottomPanel* p = self.get();
        GUIManager* gui = p ? p->guiManager.get() : nullptr;
        if (!gui) return;
        auto* board = gui->GetPanelFromInstances<LeaderboardPanel>();
        // Finding the panel is not enough: it counts as an answer only while it is active in the
        // hierarchy.
        if (board && board->gameObject()->activeInHierarchy()) return;
        if (auto* popup = gui->Show<BasePopupPanel>()) popup->ShowMessage("ranks_sign_in_header", "ranks_sign_in_body", {});
    }));
}

void MainBottomPanel::Register() {
    using P = MainBottomPanel;
    // Field and handler names are the strings that templates refer to, so renaming a member here
    // must leave its string alone or change the templates with it.
    engine::ComponentRegistry::Get()
        .Add<P>("MainBottomPanel")
        .Inherit("BaseGUIPanel")
        .Field("newCarIndicatorGO", &P::newCarIndicatorGO)
        .Field("carMultiplierRoot", &P::carMultiplierRoot)
        .Field("carMultiplierText", &P::carMultiplierText)
        .Field("carMultiplierLowPanel", &P::carMultiplierLowPanel)
        .Field("carMultiplierBack", &P::carMultiplierBack)
        .Field("carMultiplierOKColor", &P::carMultiplierOKColor)
        .Field("carMultiplierLowColor", &P::carMultiplierLowColor)
        .Field("carMultiplierTextOKColor", &P::carMultiplierTextOKColor)
        .Field("carMultiplierTextLowColor", &P::carMultiplierTextLowColor)
        .Field("upgradeButtons", &P::upgradeButtons);
    auto& b = engine::EventBindings::Get();
    b.Add<P>("MainBottomPanel", "OnCarsButtonClick", &P::OnCarsButtonClick);
    b.Add<P>("MainBottomPanel", "OnHoldToRideButtonClick", &P::OnHoldToRideButtonClick);
    b.Add<P>("MainBottomPanel", "OnEngineBonusButtonClick", &P::OnEngineBonusButtonClick);
    b.Add<P>("MainBottomPanel", "OnWheelsBonusButtonClick", &P::OnWheelsBonusButtonClick);
    b.Add<P>("MainBottomPanel", "OnTurboBonusButtonClick", &P::OnTurboBonusButtonClick);
    b.Add<P>("MainBottomPanel", "OnRanksButtonClick", &P::OnRanksButtonClick);
}

} // namespace drift
