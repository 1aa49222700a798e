/*
 * Shows the top bar's widgets according to the game state: settings, money and track number around
 * the garage, hearts and the pause button during a race. While enabled, the panel listens to the
 * game controller, the player's progress and the pause flag, and it drops those subscriptions when
 * disabled. OnGameStateChanged does the main switching, and OnEnable calls it by hand to catch up
 * with a state entered earlier. The track number also waits for the track to finish loading, so it
 * is switched from several places. Update follows the car's multiplier outside a race and the
 * developer's speed readout during one.
 */
#include "game/ui/MainTopPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Text.h"
#include "game/cars/Car.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/progress/UserDataController.h"
#include "game/race/GameController.h"
#include "game/ui/DevTools.h"
#include "game/ui/DrivingTuningPanel.h"
#include "game/ui/GUIManager.h"
#include "game/ui/QuitPanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/util/Format.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(MainTopPanel, BaseGUIPanel, gdManager, dbManager, guiManager)

namespace {
using StateHandler = engine::Delegate<void(GameState)>;
using TrackHandler = engine::Delegate<void(const GeneratedTrackData&)>;
using BoolHandler = engine::Delegate<void(bool)>;
using IntHandler = engine::Delegate<void(int)>;

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    // Compares the object's own flag, not its visibility in the hierarchy, so an object under a
    // hidden parent still gets the right state for when the parent returns.
    if (engine::GameObject* g = go.get(); g && g->activeSelf() != active) g->SetActive(active);
}
} // namespace

void MainTopPanel::OpenSettings() {
    if (guiManager) guiManager->Show<SettingsPanel>();
}

void MainTopPanel::OpenTuning() {
    if (guiManager) guiManager->Show<DrivingTuningPanel>();
}

// Adds or removes all handlers in one place. Removing before subscribing keeps a repeated call
// with true from leaving a handler registered twice. Each source is checked separately, so a
// missing game controller does not stop the pause and progress handlers from being attached.
void MainTopPanel::Subscribe(bool subscribe) {
    GameController* gc = GameController::Instance();
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    auto state = StateHandler::Bind<&MainTopPanel::OnGameStateChanged>(this);
    auto loaded = TrackHandler::Bind<&MainTopPanel::OnRaceLoadingFinished>(this);
    auto pause = BoolHandler::Bind<&MainTopPanel::OnPauseChanged>(this);
    auto zombies = IntHandler::Bind<&MainTopPanel::OnZombiesCounterChanged>(this);
    if (gc) {
        gc->onGameStateChanged.Remove(state);
        gc->onRaceLoadingFinished.Remove(loaded);
        if (subscribe) {
            gc->onGameStateChanged.Subscribe(state);
            gc->onRaceLoadingFinished.Subscribe(loaded);
        }
    }
    if (progress) {
        progress->onZombiesCounterChanged.Remove(zombies);
        if (subscribe) progress->onZombiesCounterChanged.Subscribe(zombies);
    }
    if (gdManager) {
        gdManager->onPauseChanged.Remove(pause);
        if (subscribe) gdManager->onPauseChanged.Subscribe(pause);
    }
}

// The order matters: injection first, since Subscribe and the refresh need the managers, then the
// subscriptions, then a replay of the current state, because the events report only later changes.
// No game controller is treated as Prestart.
void MainTopPanel::OnEnable() {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    SetActive(trackNumBasePanelGO, false);
    SetActive(tuningButtonGO, DevTools::Enabled());
    Subscribe(true);
    GameController* gc = GameController::Instance();
    OnGameStateChanged(gc ? gc->currentState() : GameState::Prestart);
    // The track may have finished loading before this panel was enabled; no loading event would
    // follow then, so the number is revealed here.
    if (gc && gc->RideInitComplete && gc->currentState() == GameState::Prestart)
        SetActive(trackNumBasePanelGO, true);
    ShowTrackNum();
}

void MainTopPanel::OnDisable() {
    BaseGUIPanel::OnDisable();
    // The handlers are bound to this object, so they must not outlive its active time.
    Subscribe(false);
}

void MainTopPanel::ShowTrackNum() {
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    if (auto* t = trackNumText.get(); t && progress) t->SetText(Format("{0}", progress->currentTrack()));
}

void MainTopPanel::OnGameStateChanged(GameState s) {
    GameController* gc = GameController::Instance();
    // This handler only hides the number plate itself. Revealing it is left to OnEnable and
    // OnRaceLoadingFinished, which know that a track is ready.
    if (s != GameState::Prestart) SetActive(trackNumBasePanelGO, false);
    SetActive(settingsButtonGO, s == GameState::Prestart);
    // The plate's parent is switched as well, and both must be active for the number to be seen.
    // The parent stays off in Prestart until RideInitComplete is set.
    if (engine::GameObject* go = trackNumBasePanelGO.get(); go && go->transform()->parent())
        go->transform()->parent()->gameObject()->SetActive(s == GameState::Prestart && gc &&
                                                           gc->RideInitComplete);
    for (auto& m : moneyPanels)
        SetActive(m, s != GameState::Racing);
    SetActive(heartsPanel, s == GameState::Racing);
    // No multiplier of zero or more equals -1, so the next call is forced to write the text again.
    m_shownMultiplier = -1;
    ShowCarMultiplier();
    // The developer's speed readout belongs to the race; on the result screen it would sit on the title.
    if (auto* t = speedText.get()) t->gameObject()->SetActive(DevTools::Enabled() && s == GameState::Racing);
    RefreshPauseButton();
}

// Runs every frame outside a race, so it formats and sets the text only when the value has
// changed. The exact float comparison is enough, since it only looks for a difference from the
// value last shown.
void MainTopPanel::ShowCarMultiplier() {
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    engine::Text* t = scoresMultiplyerText.get();
    if (!t || !progress) return;
    float m = progress->GetScoresMultiplierForCar(progress->LastSelectedCarId);
    if (m == m_shownMultiplier) return;
    m_shownMultiplier = m;
    t->SetText(Format("x{0:f1}", m));
}

void MainTopPanel::OnRaceLoadingFinished(const GeneratedTrackData&) {
    GameController* gc = GameController::Instance();
    if (gc && gc->currentState() == GameState::Prestart) {
        // Loading can end after the state handler ran with RideInitComplete still false, which
        // left the parent off; so both the plate and its parent are turned on here.
        SetActive(trackNumBasePanelGO, true);
        if (engine::GameObject* go = trackNumBasePanelGO.get(); go && go->transform()->parent())
            go->transform()->parent()->gameObject()->SetActive(true);
    }
    ShowTrackNum();
}

// The passed value is ignored: the button is worked out from isPaused(), which must therefore
// already hold the new value when this event fires.
void MainTopPanel::OnPauseChanged(bool) {
    RefreshPauseButton();
}

void MainTopPanel::OnZombiesCounterChanged(int) {}

void MainTopPanel::RefreshPauseButton() {
    GameController* gc = GameController::Instance();
    bool paused = gdManager && gdManager->isPaused();
    // Both conditions are checked afresh on each call, so a pause change and a state change may
    // arrive in either order.
    SetActive(pauseButton, !paused && gc && gc->currentState() == GameState::Racing);
}

void MainTopPanel::Update() {
    GameController* gc = GameController::Instance();
    // Polling here picks up a new car or multiplier without an event for it. During a race the
    // multiplier is left as it was and only the speed readout is refreshed.
    if (!gc || gc->currentState() != GameState::Racing) {
        ShowCarMultiplier();
        return;
    }
    Car* car = gc->playerCar();
    if (auto* t = speedText.get(); t && car && DevTools::Enabled())
        t->SetText(Format("{0:f0} | hp:{1}", car->currentSpeed(), car->currentHP()));
}

// Outside a race, back offers to quit. During a race it pauses, and when already paused it does
// nothing, so a second press does not resume the game.
void MainTopPanel::OnGlobalBackButtonClick() {
    GameController* gc = GameController::Instance();
    if (!gc || gc->currentState() != GameState::Racing) {
        if (guiManager) guiManager->Show<QuitPanel>();
        return;
    }
    if (gdManager && !gdManager->isPaused()) gdManager->SetPause(true);
}

void MainTopPanel::OnSettingsButtonClick() {
    OpenSettings();
}
void MainTopPanel::OnTuningButtonClick() {
    OpenTuning();
}
void MainTopPanel::OnPauseButtonClick() {
    if (gdManager) gdManager->SetPause(true);
}

void MainTopPanel::Register() {
    using P = MainTopPanel;
    engine::ComponentRegistry::Get()
        .Add<P>("MainTopPanel")
        .Inherit("BaseGUIPanel")
        .Field("trackNumText", &P::trackNumText)
        .Field("settingsButtonGO", &P::settingsButtonGO)
        .Field("moneyPanels", &P::moneyPanels)
        .Field("gemsCountIcon", &P::gemsCountIcon)
        .Field("coinsCountIcon", &P::coinsCountIcon)
        .Field("trackNumBasePanelGO", &P::trackNumBasePanelGO)
        .Field("speedText", &P::speedText)
        .Field("heartsPanel", &P::heartsPanel)
        .Field("scoresMultiplyerText", &P::scoresMultiplyerText)
        .Field("pauseButton", &P::pauseButton)
        .Field("tuningButtonGO", &P::tuningButtonGO);
    // Only handlers named by buttons in the templates need a binding; the event handlers above are
    // attached in Subscribe.
    auto& b = engine::EventBindings::Get();
    b.Add<P>("MainTopPanel", "OnSettingsButtonClick", &P::OnSettingsButtonClick);
    b.Add<P>("MainTopPanel", "OnTuningButtonClick", &P::OnTuningButtonClick);
    b.Add<P>("MainTopPanel", "OnPauseButtonClick", &P::OnPauseButtonClick);
}

} // namespace drift
