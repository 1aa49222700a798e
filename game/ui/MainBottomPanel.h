#pragma once
#include <map>
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "game/design_data/DesignRecords.h"
#include "game/ui/BaseGUIPanel.h"

#include <vector>

namespace engine {
class GameObject;
class Image;
class Text;
} // namespace engine

namespace drift {

class CarUpgradeButton;
class DB;
class GDManager;
class GUIManager;

// The garage's bottom panel: the selected car's score multiplier (pulsing while it is below the
// track's), the three upgrade buttons, the new-car sign, the shop and leaderboard buttons and the
// hold-to-ride button that hands the screen to the steering panel.
class MainBottomPanel : public BaseGUIPanel {
public:
    DI::Dependency<GDManager> gdManager;
    DI::Dependency<DB> dbManager;
    DI::Dependency<GUIManager> guiManager;

    engine::Ref<engine::GameObject> newCarIndicatorGO, carMultiplierRoot;
    engine::Ref<engine::Text> carMultiplierText;
    engine::Ref<engine::GameObject> carMultiplierLowPanel;
    engine::Ref<engine::Image> carMultiplierBack;
    engine::Color carMultiplierOKColor{0.18f, 0.8f, 0.44f, 1}, carMultiplierLowColor{0.9f, 0.3f, 0.25f, 1};
    engine::Color carMultiplierTextOKColor = engine::Color::white(),
                  carMultiplierTextLowColor = engine::Color::white();
    std::vector<engine::Ref<CarUpgradeButton>> upgradeButtons;
    bool carMultiplayerIsLow = false;

    // What a press on an upgrade button of kind k does.
    enum class UpgradeOutcome { Nothing, Bought, VideoAsked };

    void OnEnable() override;
    void Update() override;
    void UpdateControls();

    void OnCarsButtonClick();
    void OnHoldToRideButtonClick();
    void OnEngineBonusButtonClick();
    void OnWheelsBonusButtonClick();
    void OnTurboBonusButtonClick();
    void OnRanksButtonClick();
    UpgradeOutcome OnUpgradeButtonClick(UpgradeType type);
    // A level that costs a video is not started by a press that lands this soon (real seconds) after
    // the same button bought a level for gems, or after a press it swallowed so: tapping on through
    // the gem levels, however long, must not roll into a video. It takes a press after a pause.
    static constexpr float VIDEO_LEVEL_PRESS_GAP = 0.8f;
    // How long the ranks button waits for the services' leaderboard screen before it says to sign in.
    static constexpr float RANKS_ANSWER_SECONDS = 0.25f;

    static void Register();
    DI_DECLARE_DEPENDENCIES();

private:
    void UpdateUpgradeButtons();
    void UpdateMultiplier();
    void BuyLevel(UpgradeType type, int carId, int newLvl);
    std::map<UpgradeType, float> m_pressBurstAt; // real time of each button's gem purchase or swallowed press
};

} // namespace drift
