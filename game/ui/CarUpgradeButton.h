#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/design_data/DesignRecords.h"

namespace engine {
class Button;
class GameObject;
class Text;
} // namespace engine

namespace drift {

// One upgrade button of the garage (engine, wheels or turbo): the next level with its gem price or
// a video sign, grey while unaffordable, "max" at the last level.
class CarUpgradeButton : public engine::Component {
public:
    UpgradeType type = UpgradeType::Engine;
    engine::Ref<engine::Text> upgradeValueGUIText;
    engine::Ref<engine::Text> gemsCostText;
    engine::Ref<engine::GameObject> pricePanelGO, maxPanelGO, adsPanelGO, grayBackGO;
    engine::Ref<engine::Button> mainButton;

    void SetState(const CarUpgrade* upgradeData, int lvl, bool isMaxState, bool isAvailable);

    // The level's word follows a language change at once.
    void Awake() override;
    void OnDestroy() override;

    static void Register();

private:
    void ShowLevel();
    int m_shownLvl = -1;
};

} // namespace drift
