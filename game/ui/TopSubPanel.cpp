/*
 * Ties the gem counter to the player's progress for as long as the component is enabled. OnEnable
 * injects the dependencies, subscribes to the money events and sets the counter; each later gem
 * event hands the animator a new target; OnDisable takes the handlers off again.
 */
#include "game/ui/TopSubPanel.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/EventBindings.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/progress/UserDataController.h"
#include "game/ui/BaseCounterAnimator.h"
#include "game/ui/GUIManager.h"
#include "game/ui/SettingsPanel.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(TopSubPanel, DI::Injectable, gdManager, dbManager, guiManager)

namespace {
using IntHandler = engine::Delegate<void(int)>;
}

void TopSubPanel::OnEnable() {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    if (!progress) return;
    progress->onSoftMoneyChanged.Subscribe(IntHandler::Bind<&TopSubPanel::OnSoftMoneyChanged>(this));
    progress->onHardMoneyChanged.Subscribe(IntHandler::Bind<&TopSubPanel::OnHardMoneyChanged>(this));
    // Sets the shown number directly, so gems earned while the bar was hidden are not counted up
    // on opening.
    if (auto* c = hardMoneyText.get()) c->SetCurrentValue(float(progress->hardMoney()));
}

// Removal works by value: a delegate bound to the same method and object matches the one OnEnable
// added, so none has to be stored. Both binds must stay in step with those in OnEnable.
void TopSubPanel::OnDisable() {
    UserDataController* progress = gdManager ? gdManager->userDataController() : nullptr;
    if (!progress) return;
    progress->onSoftMoneyChanged.Remove(IntHandler::Bind<&TopSubPanel::OnSoftMoneyChanged>(this));
    progress->onHardMoneyChanged.Remove(IntHandler::Bind<&TopSubPanel::OnHardMoneyChanged>(this));
}

void TopSubPanel::OnHardMoneyChanged(int value) {
    if (auto* c = hardMoneyText.get()) c->SetTargetValue(float(value));
}

void TopSubPanel::OnSoftMoneyChanged(int) {}

void TopSubPanel::OnSettingsButtonClick() {
    if (guiManager) guiManager->Show<SettingsPanel>();
}

void TopSubPanel::Register() {
    engine::ComponentRegistry::Get()
        .Add<TopSubPanel>("TopSubPanel")
        .Field("hardMoneyText", &TopSubPanel::hardMoneyText)
        .Field("softMoneyText", &TopSubPanel::softMoneyText)
        .Field("settingsButton", &TopSubPanel::settingsButton);
    engine::EventBindings::Get().Add<TopSubPanel>("TopSubPanel", "OnSettingsButtonClick",
                                                  &TopSubPanel::OnSettingsButtonClick);
}

} // namespace drift
