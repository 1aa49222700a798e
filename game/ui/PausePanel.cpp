/*
 * Shows the score when the pause dialog is enabled and handles the ways out of it. Resume and
 * quit-to-garage both lift the pause and hide the panel; the latter then restarts the main state.
 * The back key only opens the quit panel and leaves both the pause and this dialog as they are.
 */
#include "game/ui/PausePanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Text.h"
#include "game/app/states/MainState.h"
#include "game/app/states/States.h"
#include "game/cars/ScoresController.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/race/GameController.h"
#include "game/ui/GUIManager.h"
#include "game/ui/QuitPanel.h"
#include "game/util/Format.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(PausePanel, BaseGUIPanel, gdManager, guiManager, dbManager)

void PausePanel::OnEnable() {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    GameController* gc = GameController::Instance();
    // The score is read once per enabling and does not follow later changes. Without a race or a
    // score controller the text keeps its previous content.
    if (auto* t = scoresValueText.get(); t && gc && gc->scoresController)
        t->SetText(Format("{0:f0}/{1:f0}", gc->scoresController->GetPlayerCurrentScore(),
                          gc->scoresController->GetTrackTargetScores()));
}

void PausePanel::OnResumeButtonClick() {
    if (gdManager) gdManager->SetPause(false);
    Hide();
}

void PausePanel::OnQuitToGarageButtonClick() {
    engine::Log::Info("PausePanel: race given up, back to the garage");
    // The pause is lifted before the restart, so it is not carried over into the main state.
    if (gdManager) gdManager->SetPause(false);
    Hide();
    States::TryRestart<MainState>();
}

void PausePanel::OnGlobalBackButtonClick() {
    if (guiManager) guiManager->Show<QuitPanel>();
}

void PausePanel::Register() {
    engine::ComponentRegistry::Get()
        .Add<PausePanel>("PausePanel")
        .Inherit("BaseGUIPanel")
        .Field("scoresValueText", &PausePanel::scoresValueText);
    auto& b = engine::EventBindings::Get();
    b.Add<PausePanel>("PausePanel", "OnResumeButtonClick", &PausePanel::OnResumeButtonClick);
    b.Add<PausePanel>("PausePanel", "OnQuitToGarageButtonClick", &PausePanel::OnQuitToGarageButtonClick);
}

} // namespace drift
