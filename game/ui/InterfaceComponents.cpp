/*
 * Registers the interface components from one function, so the order between them is decided in a
 * single place. Each call hands a class to the component registry, with its fields and, for some,
 * its button handlers. The function keeps no state of its own; what a change here must respect is
 * that a base is registered before the classes that inherit from it. Use of one class by another
 * sets no order.
 */
#include "game/ui/InterfaceComponents.h"

#include "game/ui/BaseCanvas.h"
#include "game/ui/BaseCounterAnimator.h"
#include "game/ui/ProgressBarAnimator.h"
#include "game/ui/DrivingTrickItem.h"
#include "game/ui/DrivingTricksSubPanel.h"
#include "game/ui/TopSubPanel.h"
#include "game/ui/HPGUIItem.h"
#include "game/ui/HPSubPanel.h"
#include "game/ui/ConfettiBurst.h"
#include "game/ui/NewTrackReveal.h"
#include "game/ui/RaceProgressLine.h"
#include "game/ui/ScoreStarsCue.h"
#include "game/ui/SpeedStreaks.h"
#include "game/ui/WreckCue.h"
#include "game/ui/UserPlacePanel.h"
#include "game/ui/PausePanel.h"
#include "game/ui/RaceFinishedPanel.h"
#include "game/ui/MainTopPanel.h"
#include "game/ui/CarUpgradeButton.h"
#include "game/ui/MainBottomPanel.h"
#include "game/ui/HoldToRideButton.h"
#include "game/ui/GetCarPanel.h"
#include "game/ui/PrivacyPanel.h"
#include "game/ui/GarageCanvas.h"
#include "game/ui/BaseGUIPanel.h"
#include "game/ui/BasePopupPanel.h"
#include "game/ui/BattleCommonCanvas.h"
#include "game/ui/DebugLogManager.h"
#include "game/ui/GUIManager.h"
#include "game/ui/GUITapCatcher.h"
#include "game/ui/LoadingDots.h"
#include "game/ui/LoadingScreenProgressBar.h"
#include "game/ui/LogsEntryGUIItem.h"
#include "game/ui/LogsPanel.h"
#include "game/ui/LeaderboardPanel.h"
#include "game/ui/DailyChallengePanel.h"
#include "game/ui/MessagePanel.h"
#include "game/ui/QuitPanel.h"
#include "game/ui/RewardedVideoOverlay.h"
#include "game/ui/StartCanvas.h"
#include "game/ui/StartScreenPanel.h"
#include "game/ui/StartupLanguage.h"
#include "game/ui/TestCanvas.h"
#include "game/ui/TextLocalization.h"
#include "game/ui/TextLocalizationProjectDefined.h"
#include "game/ui/TextLocalizationWithParams.h"
// Shop, showroom, settings and tuning.
#include "game/ui/ButtonsSliderGUIItem.h"
#include "game/ui/CarColorGUIItem.h"
#include "game/ui/CarScroller.h"
#include "game/ui/Cars3DRuller.h"
#include "game/ui/DoubleButton.h"
#include "game/ui/DrivingTuningPanel.h"
#include "game/ui/SettingsListBasePanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/ShopCanvas.h"
#include "game/ui/ShopPanel.h"
#include "game/ui/SliderGUIItem.h"
#include "game/ui/ToggleGUIItem.h"

namespace drift {

// Bases first: a type that inherits copies its base's fields when it registers.
void RegisterInterfaceComponents() {
    // GUIManager's registration names no base, so nothing in this list has to come before it.
    GUIManager::Register();
    RaceProgressLine::Register();
    ScoreStarsCue::Register();
    SpeedStreaks::Register();
    WreckCue::Register();
    ConfettiBurst::Register();
    NewTrackReveal::Register();
    // GetCarPanel, much further down, inherits from this entry by name. Moved below it, this call
    // would come too late for the fields to be copied.
    BaseGUIPanel::Register();
    MessagePanel::Register();
    LeaderboardPanel::Register();
    QuitPanel::Register();
    StartScreenPanel::Register();
    // Needed as a type in its own right too: GUIManager::TryToSpendMoney asks for exactly this
    // class, not for a subclass.
    BasePopupPanel::Register();
    // GarageCanvas inherits from this entry, so this call must stay above that one.
    BaseCanvas::Register();
    StartCanvas::Register();
    TestCanvas::Register();
    BattleCommonCanvas::Register();
    GUITapCatcher::Register();
    DebugLogManager::Register();
    LogsPanel::Register();
    LogsEntryGUIItem::Register();
    TextLocalization::Register();
    TextLocalizationWithParams::Register();
    TextLocalizationProjectDefined::Register();
    StartupLanguage::Register();
    LoadingScreenProgressBar::Register();
    LoadingDots::Register();
    RewardedVideoOverlay::Register();
    // The garage, the race HUD and the result screen.
    BaseCounterAnimator::Register();
    ProgressBarAnimator::Register();
    DrivingTrickItem::Register();
    DrivingTricksSubPanel::Register();
    TopSubPanel::Register();
    HPGUIItem::Register();
    // HPSubPanel names no base when it registers, so its place after HPGUIItem is not required by
    // inheritance.
    HPSubPanel::Register();
    UserPlacePanel::Register();
    PausePanel::Register();
    RaceFinishedPanel::Register();
    MainTopPanel::Register();
    CarUpgradeButton::Register();
    MainBottomPanel::Register();
    HoldToRideButton::Register();
    // Besides its fields this adds two button handlers to the event bindings, under the class and
    // method names as strings; renaming a method in C++ does not rename its binding.
    GetCarPanel::Register();
    PrivacyPanel::Register();
    // It registers no fields of its own, so what it has are those copied from BaseCanvas.
    GarageCanvas::Register();
    // Shop, showroom, settings and tuning.
    ShopCanvas::Register();
    ShopPanel::Register();
    CarColorGUIItem::Register();
    Cars3DRuller::Register();
    CarScroller::Register();
    DoubleButton::Register();
    SettingsPanel::Register();
    SliderGUIItem::Register();
    ButtonsSliderGUIItem::Register();
    ToggleGUIItem::Register();
    SettingsListBasePanel::Register();
    DrivingTuningPanel::Register();
    // GarageCanvas, registered earlier, opens this panel, but only at run time through GUIManager,
    // so coming after it here does no harm.
    DailyChallengePanel::Register();
}

} // namespace drift
