/*
 * Shows one upgrade's state by switching its price, video, maximum and grey panels. SetState
 * decides everything from its arguments and remembers the level, so that ShowLevel can write the
 * text again when the language changes. That subscription lasts from Awake to OnDestroy.
 */
#include "game/ui/CarUpgradeButton.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ui/LocalizationManager.h"
#include "game/util/Format.h"

namespace drift {

namespace {
// Objects already in the wanted state are left alone, so a repeated SetState does not switch them
// again.
void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (engine::GameObject* g = go.get(); g && g->activeSelf() != active) g->SetActive(active);
}
} // namespace

void CarUpgradeButton::SetState(const CarUpgrade* upgradeData, int lvl, bool isMaxState, bool isAvailable) {
    SetActive(pricePanelGO, !isMaxState);
    SetActive(adsPanelGO, !isMaxState);
    // Just the maximum level disables the button; an unaffordable upgrade turns grey but can still
    // be pressed.
    if (auto* b = mainButton.get()) b->interactable = !isMaxState;
    SetActive(maxPanelGO, isMaxState);
    SetActive(grayBackGO, !isMaxState && !isAvailable);
    if (!upgradeData) {
        engine::Log::Error("SetNotMaxState nextLvlUpgrade is null!");
        return;
    }
    m_shownLvl = lvl;
    ShowLevel();
    // No price is looked up at the maximum level, where both offer panels are already hidden.
    if (isMaxState) return;
    int price = upgradeData->GetGemsPriceForLvl(lvl);
    // The sign of the price picks the offer: -1 shows the video panel, 50 the gem panel, and 0
    // hides both.
    SetActive(adsPanelGO, price < 0);
    SetActive(pricePanelGO, price > 0);
    if (auto* t = gemsCostText.get()) t->SetText(Format("{0}", price));
}

void CarUpgradeButton::ShowLevel() {
    // A negative level means SetState has not stored one yet, so a language change leaves the text
    // as it is.
    if (auto* t = upgradeValueGUIText.get(); t && m_shownLvl >= 0)
        t->SetText(Format(LocalizationManager::GetLocale("garage_upgrade_lvl"), m_shownLvl));
}

void CarUpgradeButton::Awake() {
    LocalizationManager::onLanguageChanged.Subscribe(engine::Action::Bind<&CarUpgradeButton::ShowLevel>(this));
}

void CarUpgradeButton::OnDestroy() {
    // The event is static and outlives the button; a subscription left behind would call a
    // destroyed object. The binding has to name the same method and object as in Awake.
    LocalizationManager::onLanguageChanged.Remove(engine::Action::Bind<&CarUpgradeButton::ShowLevel>(this));
}

void CarUpgradeButton::Register() {
    using B = CarUpgradeButton;
    engine::ComponentRegistry::Get()
        .Add<B>("CarUpgradeButton")
        // "type" names the component in a template entry, so the kind is read as "upgradeType".
        .Field("upgradeType", &B::type)
        .Field("upgradeValueGUIText", &B::upgradeValueGUIText)
        .Field("gemsCostText", &B::gemsCostText)
        .Field("pricePanelGO", &B::pricePanelGO)
        .Field("maxPanelGO", &B::maxPanelGO)
        .Field("adsPanelGO", &B::adsPanelGO)
        .Field("mainButton", &B::mainButton)
        .Field("grayBackGO", &B::grayBackGO);
}

} // namespace drift
