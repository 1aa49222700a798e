#pragma once
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/design_data/DesignRecords.h"
#include "game/framework/DependencyInjector.h"
#include "game/ui/BaseGUIPanel.h"
#include "game/ui/GUIList.h"

namespace engine {
class Button;
class GameObject;
class Scrollbar;
class Text;
} // namespace engine

namespace drift {

class CarColorGUIItem;
class Cars3DRuller;
class DB;
class GDManager;
class GUIManager;
class UserDataController;

// The shop's controls over the showroom: follows the carousel, shows the car in the centre (name,
// level requirement, score multiplier, paint) and offers what applies to it: drive it, unlock it
// for gems or for watched videos, or nothing while the player's track is below the car's level.
class ShopPanel : public BaseGUIPanel {
public:
    DI::Dependency<GDManager> gdManager;
    DI::Dependency<DB> dbManager;
    DI::Dependency<GUIManager> guiManager;

    engine::Ref<engine::Scrollbar> scrollToFollow;
    int currentCarIndex = -1;
    std::vector<CarMeta> sortedCars;
    engine::Ref<Cars3DRuller> car3dRuller;
    engine::Ref<engine::Text> carNameText;
    engine::Ref<engine::Text> minLevelValueText;
    engine::Ref<engine::Text> carMultiplierText;
    engine::Ref<engine::Button> playButton;
    engine::Ref<engine::Button> buyForGemsButton;
    engine::Ref<engine::Text> buyForGemsButtonText;
    engine::Ref<engine::Button> buyForAdsButton;
    engine::Ref<engine::Text> buyForAdsButtonText;
    engine::Ref<engine::GameObject> carIsUnavailableByLvlGo;
    std::vector<engine::Ref<CarColorGUIItem>> carColorsItems;
    // One swatch is copied per design-data colour under carColorsParent; without them the listed
    // carColorsItems take the colours in order.
    engine::Ref<engine::GameObject> carColorItemPrefab;
    engine::Ref<engine::GameObject> carColorsParent;
    engine::Ref<engine::Text> gemsCountText; // the player's gems, so a price can be judged

    // Raised as the player leaves the shop (play or back), just before the garage state is entered.
    static engine::Event<> onLeaveShop;

    // The car under scroll-bar value v among n cars: v (n - 1) to the nearest index, halves to even.
    static int NearestCarIndex(float v, int n);
    const CarMeta* currentCar() const;

    void UpdateCurrentCar();
    void UpdateCarControls();
    void UpdateColorItems();

    void OnBuyForGemsButtonClick();
    void OnBuyForAdsButtonClick();
    void OnPlayButtonClick();
    void OnBackButtonClick();
    // The arrows beside the showroom: the neighbouring car.
    void OnPreviousCarButtonClick();
    void OnNextCarButtonClick();
    void OnGlobalBackButtonClick() override;
    // An owned colour paints the shown car and becomes its chosen colour; a locked one does nothing.
    void OnCarColorClick(CarColorGUIItem* item);

    void OnEnable() override;
    void Update() override;

    static void Register();

    DI_DECLARE_DEPENDENCIES();

private:
    UserDataController* Progress() const;
    void SetupColorItems();
    void OnVideoWatched();
    static void BackToGarage();

    GUIList<CarColor> m_colorList;
};

} // namespace drift
