/*
 * Lets the scrollbar decide which car the shop is showing: each frame its value becomes an index
 * into sortedCars, and a new index refreshes the texts, buttons and colour swatches. Purchases and
 * colour choices leave the index alone, so their handlers refresh the affected controls
 * themselves. The same index also picks the 3D car from the showroom, so the showroom's order has
 * to match sortedCars. Car list, showroom reference and swatches are set up anew on each enable,
 * and both ways out end in BackToGarage.
 */
#include "game/ui/ShopPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "game/app/states/MainState.h"
#include "game/app/states/States.h"
#include "game/cars/Car.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/framework/TimeHelper.h"
#include "game/progress/UserDataController.h"
#include "game/services/AdsManager.h"
#include "game/ui/BasePopupPanel.h"
#include "game/ui/CarColorGUIItem.h"
#include "game/ui/CarScroller.h"
#include "game/ui/Cars3DRuller.h"
#include "game/ui/GUIManager.h"
#include "game/ui/TextLocalizationWithParams.h"
#include "game/util/Format.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(ShopPanel, BaseGUIPanel, gdManager, dbManager, guiManager)

engine::Event<> ShopPanel::onLeaveShop;

namespace {
constexpr float BUTTON_DELAY = 0.1f;

// Takes a component rather than its object, so an unassigned button can be passed straight in.
void SetShown(engine::Component* c, bool shown) {
    if (c) c->gameObject()->SetActive(shown);
}
} // namespace

int ShopPanel::NearestCarIndex(float v, int n) {
    if (n <= 1) return 0;
    // nearbyint rounds halves to the even neighbour under the default rounding mode.
    return std::clamp(int(std::nearbyint(v * float(n - 1))), 0, n - 1);
}

UserDataController* ShopPanel::Progress() const { return gdManager ? gdManager->userDataController() : nullptr; }

// The pointer refers to an element of sortedCars, so it must not be kept past the next OnEnable,
// which replaces the list.
const CarMeta* ShopPanel::currentCar() const {
    if (currentCarIndex < 0 || currentCarIndex >= int(sortedCars.size())) return nullptr;
    return &sortedCars[size_t(currentCarIndex)];
}

void ShopPanel::OnEnable() {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    sortedCars = dbManager ? dbManager->GetGUISortedCars() : std::vector<CarMeta>{};
    car3dRuller = engine::World::Get().FindObjectOfType<Cars3DRuller>();
    // Opening the shop marks the cars available now as seen (the garage's new-car mark goes).
    if (UserDataController* progress = Progress()) progress->lastAvailableCarsCountShowed = progress->GetAvailableCarsCount();
    // No real index equals -1, so the first update with a showroom ready always refreshes the
    // controls, even for car 0.
    currentCarIndex = -1;
    SetupColorItems();
}

// Swatches come from one of two sources. With a template and a parent assigned, the list builds
// them from the colour data; otherwise the ones already listed in carColorsItems are filled in.
void ShopPanel::SetupColorItems() {
    const JSONDataHolder* data = dbManager ? dbManager->dataHolder() : nullptr;
    if (!data) return;
    if (carColorItemPrefab && carColorsParent) {
        m_colorList.Initialize(carColorItemPrefab.get(), carColorsParent.get(), &data->carColors);
        // Each enable builds the list again, so the references from the previous time have to go
        // first.
        carColorsItems.clear();
        for (auto& item : m_colorList.items)
            if (auto* swatch = dynamic_cast<CarColorGUIItem*>(item.get())) carColorsItems.push_back(swatch);
        return;
    }
    for (size_t i = 0; i < carColorsItems.size(); ++i) {
        CarColorGUIItem* item = carColorsItems[i].get();
        if (!item) continue;
        // With 8 swatches and 6 colours, the last two are hidden; colours beyond the number of
        // swatches are not shown.
        bool has = i < data->carColors.size();
        item->gameObject()->SetActive(has);
        if (has) item->SetupItem(data->carColors[i]);
    }
}

void ShopPanel::Update() { UpdateCurrentCar(); }

void ShopPanel::UpdateCurrentCar() {
    Cars3DRuller* ruller = car3dRuller.get();
    // Returning before the index is set leaves it at -1, so the first refresh waits until the
    // showroom holds cars.
    if (!ruller || ruller->carInstances.empty()) return;
    engine::Scrollbar* bar = scrollToFollow.get();
    int index = NearestCarIndex(bar ? bar->value() : 0.f, int(sortedCars.size()));
    // Keeps the texts and swatches from being rewritten every frame. Whatever changes ownership or
    // gems for the same car must therefore call UpdateCarControls itself.
    if (index == currentCarIndex) return;
    currentCarIndex = index;
    UpdateCarControls();
    UpdateColorItems();
}

void ShopPanel::UpdateCarControls() {
    const CarMeta* c = currentCar();
    UserDataController* progress = Progress();
    if (!c || !progress) return;
    if (auto* t = gemsCountText.get()) t->SetText(Format("{0}", progress->hardMoney()));
    if (auto* t = carNameText.get()) t->SetText(c->name);
    if (auto* t = minLevelValueText.get()) t->SetText(Format("{0}", c->minLvl));
    if (auto* t = carMultiplierText.get()) t->SetText(Format("{0:f2}", progress->GetScoresMultiplierForCar(c->id)));

    // The car ends in one of three states: unlocked shows play, available by level shows both buy
    // buttons, anything else shows the level marker. All of them are reset first so that nothing
    // remains from the previous car.
    bool unlocked = progress->IsCarUnlocked(c->id);
    SetShown(playButton.get(), unlocked);
    if (engine::GameObject* marker = carIsUnavailableByLvlGo.get()) marker->SetActive(false);
    SetShown(buyForGemsButton.get(), false);
    SetShown(buyForAdsButton.get(), false);
    if (unlocked) return;
    if (progress->IsCarAvailableByLvl(c->id)) {
        SetShown(buyForGemsButton.get(), true);
        SetShown(buyForAdsButton.get(), true);
        // The watched count is shared by the whole shop, not kept per car: after 3 videos, a car
        // costing 5 reads 3/5 and one costing 8 reads 3/8.
        if (auto* t = buyForAdsButtonText.get()) t->SetText(Format("{0}/{1}", progress->watchedAdForCars(), c->adCost));
        if (auto* t = buyForGemsButtonText.get()) t->SetText(Format("{0}", c->gemsCost));
    } else if (engine::GameObject* marker = carIsUnavailableByLvlGo.get()) {
        marker->SetActive(true);
        // The marker may say which track opens the car.
        if (auto* text = marker->GetComponentInChildren<TextLocalizationWithParams>(true)) text->SetParams(Format("{0}", c->minLvl));
    }
}

void ShopPanel::UpdateColorItems() {
    const CarMeta* c = currentCar();
    UserDataController* progress = Progress();
    if (!c) return;
    // Without progress, chosen stays null and no swatch is marked as selected.
    const CarColor* chosen = progress ? progress->GetLastSelectedCorColorForCar(c->id) : nullptr;
    // Hidden swatches are skipped, since a surplus one may never have been given a colour.
    for (auto& r : carColorsItems)
        if (CarColorGUIItem* item = r.get(); item && item->gameObject()->activeSelf()) {
            item->UpdateLockState(c->id);
            item->SetSelected(chosen && chosen->id == item->dataItem().id);
        }
}

void ShopPanel::OnCarColorClick(CarColorGUIItem* item) {
    const CarMeta* c = currentCar();
    UserDataController* progress = Progress();
    if (!item || !c || !progress) return;
    const CarColor& color = item->dataItem();
    // Pressing a locked colour changes nothing: neither the saved choice nor the car in view.
    if (!progress->IsCarColorUnlocked(c->id, color.id)) return;
    progress->SetLastSelectedCarColor(c->id, color.id);
    // The choice is already saved by now; a showroom car that cannot be found only means there is
    // nothing to repaint.
    if (Car* car = car3dRuller ? car3dRuller->CarAt(currentCarIndex) : nullptr) car->ApplyColor(color.color);
    UpdateColorItems();
}

void ShopPanel::OnBuyForGemsButtonClick() {
    const CarMeta* c = currentCar();
    UserDataController* progress = Progress();
    if (!c || !progress) return;
    progress->TryUnlockCarForHardMoney(c->id);
    // Runs whether or not the purchase went through, since the result is not checked: the gem
    // count and buttons are simply read again from progress.
    UpdateCarControls();
}

// Works in three steps: a short delay, a check that a video can be shown, then the video itself.
// The panel may disappear during either wait, so both callbacks look it up again through the Ref.
void ShopPanel::OnBuyForAdsButtonClick() {
    engine::Ref<ShopPanel> self = this;
    TimeHelper::AddCallback(BUTTON_DELAY, [self] {
        ShopPanel* panel = self.get();
        // A second press while the first one's video plays is no request for another.
        if (!panel || AdsManager::IsVideoShowing()) return;
        if (!AdsManager::IsAdvertismentReady()) {
            // Nothing changes; the player hears why nothing happened.
            if (GUIManager* gui = panel->guiManager.get())
                if (auto* popup = gui->Show<BasePopupPanel>()) popup->ShowNoVideoAdsMessage({});
            return;
        }
        AdsManager::ShowAds([self] {
            if (ShopPanel* p = self.get()) p->OnVideoWatched();
        });
    });
}

void ShopPanel::OnVideoWatched() {
    UserDataController* progress = Progress();
    if (!progress) return;
    // The video must be counted before the unlock attempt; with 4 of 5 watched, trying first would
    // still see 4. The attempt names no car, so it is not tied to the one in view.
    progress->AddWatchedAdForCars();
    progress->TryUnlockCarsForAd();
    UpdateCarControls();
}

void ShopPanel::OnPlayButtonClick() {
    engine::Ref<ShopPanel> self = this;
    TimeHelper::AddCallback(BUTTON_DELAY, [self] {
        ShopPanel* panel = self.get();
        if (!panel) return;
        const CarMeta* c = panel->currentCar();
        UserDataController* progress = panel->Progress();
        // Only an unlocked car becomes the selected one; otherwise the player returns to the
        // garage with the earlier selection.
        if (c && progress && progress->IsCarUnlocked(c->id)) progress->LastSelectedCarId = c->id;
        BackToGarage();
    });
}

// Listeners are told before the state change is requested. If the states are not initialised, only
// the event is raised.
void ShopPanel::BackToGarage() {
    onLeaveShop.Raise();
    if (States::isInited()) States::Change<MainState>();
}

void ShopPanel::OnBackButtonClick() { BackToGarage(); }

void ShopPanel::OnGlobalBackButtonClick() { OnBackButtonClick(); }

void ShopPanel::OnPreviousCarButtonClick() {
    // Does not touch currentCarIndex, which follows the scrollbar in UpdateCurrentCar; the
    // scroller is looked up on each press.
    if (auto* scroller = engine::World::Get().FindObjectOfType<CarScroller>()) scroller->GlideTo(currentCarIndex - 1);
}

void ShopPanel::OnNextCarButtonClick() {
    if (auto* scroller = engine::World::Get().FindObjectOfType<CarScroller>()) scroller->GlideTo(currentCarIndex + 1);
}

void ShopPanel::Register() {
    engine::ComponentRegistry::Get()
        .Add<ShopPanel>("ShopPanel")
        .Inherit("BaseGUIPanel")
        .Field("scrollToFollow", &ShopPanel::scrollToFollow)
        .Field("carNameText", &ShopPanel::carNameText)
        .Field("minLevelValueText", &ShopPanel::minLevelValueText)
        .Field("carMultiplierText", &ShopPanel::carMultiplierText)
        .Field("playButton", &ShopPanel::playButton)
        .Field("buyForGemsButton", &ShopPanel::buyForGemsButton)
        .Field("buyForGemsButtonText", &ShopPanel::buyForGemsButtonText)
        .Field("buyForAdsButton", &ShopPanel::buyForAdsButton)
        .Field("buyForAdsButtonText", &ShopPanel::buyForAdsButtonText)
        .Field("carIsUnavailableByLvlGo", &ShopPanel::carIsUnavailableByLvlGo)
        .Field("carColorsItems", &ShopPanel::carColorsItems)
        .Field("carColorItemPrefab", &ShopPanel::carColorItemPrefab)
        .Field("carColorsParent", &ShopPanel::carColorsParent)
        .Field("gemsCountText", &ShopPanel::gemsCountText);
    // These names are the keys by which the handlers are bound. OnCarColorClick takes the pressed
    // swatch as an argument and has no entry here.
    auto& b = engine::EventBindings::Get();
    b.Add<ShopPanel>("ShopPanel", "OnBuyForGemsButtonClick", &ShopPanel::OnBuyForGemsButtonClick);
    b.Add<ShopPanel>("ShopPanel", "OnBuyForAdsButtonClick", &ShopPanel::OnBuyForAdsButtonClick);
    b.Add<ShopPanel>("ShopPanel", "OnPlayButtonClick", &ShopPanel::OnPlayButtonClick);
    b.Add<ShopPanel>("ShopPanel", "OnBackButtonClick", &ShopPanel::OnBackButtonClick);
    b.Add<ShopPanel>("ShopPanel", "OnPreviousCarButtonClick", &ShopPanel::OnPreviousCarButtonClick);
    b.Add<ShopPanel>("ShopPanel", "OnNextCarButtonClick", &ShopPanel::OnNextCarButtonClick);
}

} // namespace drift
