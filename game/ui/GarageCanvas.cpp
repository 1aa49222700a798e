/*
 * Start launches a task that polls until the ride is ready, opens the first panels, and only then
 * lifts the loading screen and tells the listeners. After that the canvas is driven by two events,
 * the race state and the pause request, and answers both by showing or hiding panels through the
 * GUI manager. The missing-object checks matter because the race controller can appear later than
 * this canvas.
 */
#include "game/ui/GarageCanvas.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/app/states/States.h"
#include "game/cars/InputPanel.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/progress/UserDataController.h"
#include "game/race/GameController.h"
#include "game/services/SimpleGDPR.h"
#include "game/ui/DailyChallengePanel.h"
#include "game/ui/DrivingTricksSubPanel.h"
#include "game/ui/GUIManager.h"
#include "game/ui/GetCarPanel.h"
#include "game/ui/MainBottomPanel.h"
#include "game/ui/MainTopPanel.h"
#include "game/ui/PausePanel.h"
#include "game/ui/PrivacyPanel.h"
#include "game/ui/RaceFinishedPanel.h"
#include "game/ui/UserPlacePanel.h"
#include "game/util/UtilsCommon.h"

#include <string>

namespace drift {

using engine::Log;

DI_DEFINE_DEPENDENCIES(GarageCanvas, BaseCanvas, m_gdManager, m_dbManager)

engine::Event<> GarageCanvas::onGarageGUILoaded;
// Static, so work can be queued before a garage exists; LoadGarage empties the list as it runs it.
std::vector<engine::Action> GarageCanvas::callbackOnLoadGarageGUI;

namespace {
using StateHandler = engine::Delegate<void(GameState)>;
}

void GarageCanvas::AddActionOnGarageGUILoaded(engine::Action callback) {
    // This only queues, even when a garage is already up: the callback waits for the next
    // LoadGarage.
    callbackOnLoadGarageGUI.push_back(std::move(callback));
}

const JSONDataHolder* GarageCanvas::dataDict() const {
    return m_dbManager ? m_dbManager->dataHolder() : nullptr;
}

bool GarageCanvas::ShouldOfferStarterCar(int n, int lastTrackNumShowed, bool carUnlocked) {
    // Track 2 needs its own test because 2 % 3 is 2, while the upper bound makes 18 the last
    // match. Track 4 fails, as 4 % 3 is 1; track 6 passes unless it was the last one shown or the
    // car is unlocked.
    return n >= 2 && n < 20 && (n == 2 || n % 3 == 0) && n != lastTrackNumShowed && !carUnlocked;
}

void GarageCanvas::Subscribe(bool subscribe) {
    auto state = StateHandler::Bind<&GarageCanvas::OnGameStateChanged>(this);
    auto pause = engine::Action::Bind<&GarageCanvas::OnPauseRequestedInRace>(this);
    if (GameController* gc = GameController::Instance()) {
        // Removing before adding makes the call repeatable: Start and LoadGarage both subscribe,
        // and without the Remove a state change could be handled twice.
        gc->onGameStateChanged.Remove(state);
        if (subscribe) gc->onGameStateChanged.Subscribe(state);
    }
    if (m_gdManager) {
        m_gdManager->onPauseRequestedInRace.Remove(pause);
        if (subscribe) m_gdManager->onPauseRequestedInRace.Subscribe(pause);
    }
}

void GarageCanvas::Start() {
    // Injection comes first because Subscribe reads m_gdManager and the loading task uses the
    // injected managers.
    DI::DependencyInjector::MakeDependenciesInjected(this);
    Subscribe(true);
    StartTask(LoadGarage());
}

void GarageCanvas::OnDisable() {
    Subscribe(false);
}
void GarageCanvas::OnDestroy() {
    Subscribe(false);
}

engine::Task GarageCanvas::LoadGarage() {
    Log::Info("Start wait for RideInitComplete!");
    for (;;) {
        // Fetched anew on each pass, since the controller may not exist yet; a missing one and an
        // unready one both cost one more frame.
        GameController* gc = GameController::Instance();
        if (gc && gc->RideInitComplete) break;
        co_await engine::NextFrame{};
    }
    // The race controller may have come after this canvas started.
    Subscribe(true);
    ShowInitialPanels();
    // The new panels get four frames behind the loading screen before it is lifted.
    for (int i = 0; i < 4; ++i)
        co_await engine::NextFrame{};
    States::HideLoadingScreen();
    m_loaded = true;
    onGarageGUILoaded.Raise();
    // Moved to a local list first, so a callback that queues another one does not change the
    // vector being walked; the new one waits for the next load.
    auto callbacks = std::move(callbackOnLoadGarageGUI);
    // A moved-from vector has an unspecified content, so it is emptied explicitly.
    callbackOnLoadGarageGUI.clear();
    for (auto& c : callbacks)
        UtilsCommon::SafeCall(c);
}

void GarageCanvas::ShowInitialPanels() {
    GUIManager* gui = m_guiManager.get();
    if (!gui) return;
    // Show puts a panel in front of its siblings, so the order here is also the stacking order:
    // the daily panel and the offers land above the two bars.
    gui->Show<MainTopPanel>();
    gui->Show<MainBottomPanel>();
    if (GameController* gc = GameController::Instance(); gc && gc->isDaily()) gui->Show<DailyChallengePanel>();
    CheckPrivacy();
    CheckStarterCarOffer();
}

void GarageCanvas::CheckPrivacy() {
    UserDataController* progress = m_gdManager ? m_gdManager->userDataController() : nullptr;
    if (!progress || progress->policyAccepted) return;
    // The answer can come after this canvas is gone, so the callback holds a checked reference
    // instead of this and fetches the progress again.
    engine::Ref<GarageCanvas> self(this);
    SimpleGDPR::IsGDPRApplicable([self](bool applicable) {
        GarageCanvas* canvas = self.get();
        if (!canvas) return;
        UserDataController* p = canvas->m_gdManager ? canvas->m_gdManager->userDataController() : nullptr;
        // Where consent is not required, acceptance is recorded without asking, and later checks
        // stop at the policyAccepted test.
        if (!applicable) {
            if (p) p->policyAccepted = true; // saved with the next progress save
            return;
        }
        if (auto* gui = canvas->m_guiManager.get()) gui->Show<PrivacyPanel>();
    });
}

void GarageCanvas::CheckStarterCarOffer() {
    GameController* gc = GameController::Instance();
    UserDataController* progress = m_gdManager ? m_gdManager->userDataController() : nullptr;
    const CommonSettings* settings = m_dbManager ? m_dbManager->GetCommonSettings() : nullptr;
    // Daily races get no offer. Leaving here does not mark the track as shown, so a later check
    // may still offer the car.
    if (!gc || !progress || !settings || !m_guiManager || gc->isDaily()) return;
    int n = gc->currentTrackGenerationData().trackNum;
    if (!ShouldOfferStarterCar(n, lastTrackNumCarOfferShowed,
                               progress->IsCarUnlocked(settings->carIdToGetForAdToNovice)))
        return;
    lastTrackNumCarOfferShowed = n;
    Log::Info("Starter car offered on track " + std::to_string(n));
    m_guiManager->Show<GetCarPanel>();
}

void GarageCanvas::OnGameStateChanged(GameState state) {
    GUIManager* gui = m_guiManager.get();
    if (!gui) return;
    if (state == GameState::Racing) {
        // Hide works only on panels already created, so an offer that was never opened is not
        // loaded just to be hidden. States other than the two handled here change nothing.
        gui->Hide<GetCarPanel>();
        gui->Hide<DailyChallengePanel>();
        gui->Show<UserPlacePanel>();
    } else if (state == GameState::RaceFinished) {
        gui->Hide<UserPlacePanel>();
        gui->Hide<InputPanel>();
        gui->Hide<PausePanel>();
        gui->Show<RaceFinishedPanel>();
        // The top bar comes to the front for the reward's gems to fly to; its trick messages go.
        if (auto* top = gui->GetPanelFromInstances<MainTopPanel>())
            if (auto* tricks = top->gameObject()->GetComponentInChildren<DrivingTricksSubPanel>()) tricks->HideAll();
        // This must follow the Show of the result panel, which has just made that panel the last
        // sibling; done earlier, the bar would end up behind it.
        gui->BringToFront<MainTopPanel>();
    }
}

void GarageCanvas::OnPauseRequestedInRace() {
    if (auto* gui = m_guiManager.get()) gui->Show<PausePanel>();
}

void GarageCanvas::Register() {
    engine::ComponentRegistry::Get().Add<GarageCanvas>("GarageCanvas").Inherit("BaseCanvas");
}

} // namespace drift
