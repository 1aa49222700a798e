#include "game/app/GameComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/race/RaceComponents.h"
#include "game/framework/TimeHelper.h"
#include "game/app/BattleManager.h"
#include "game/app/DestroyOnInvisible.h"
#include "game/app/DontDestroy.h"
#include "game/app/FPS2.h"
#include "game/app/GOSpawner.h"
#include "game/app/ReApplyShaders.h"
#include "game/app/ReApplyShadersFast.h"
#include "game/app/RenderTexureSetter.h"
#include "game/app/SafeAreaFromFullScreenSetter.h"
#include "game/app/ScaleAnimation.h"
#include "game/app/SizeSetter.h"
#include "game/app/VersionText.h"
#include "game/design_data/GDManager.h"
#include "game/progress/GPGSManager.h"
#include "game/services/AdsManager.h"
#include "game/app/states/LoadSceneState.h"
#include "game/app/states/LoadingProgressBar.h"
#include "game/app/states/MainState.h"
#include "game/app/states/RootState.h"
#include "game/app/states/ShopState.h"
#include "game/app/states/StartState.h"
#include "game/app/states/States.h"
#include "game/app/states/StatesStarter.h"
#include "game/app/states/WaitGOState.h"
#include "game/ui/BaseCanvas.h"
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

void RegisterGameComponents() {
    auto& r = engine::ComponentRegistry::Get();
    RegisterRaceComponents();
    r.Add<TimeHelper>("TimeHelper");
    r.Add<GDManager>("GDManager").Field("targetFrameRate", &GDManager::targetFrameRate);
    r.Add<GPGSManager>("GPGSManager");
    r.Add<AdsManager>("AdsManager").Field("gameId", &AdsManager::gameId);

    r.Add<States>("States").Field("m_debugLog", &States::m_debugLog).Field("m_callOnUpdate", &States::m_callOnUpdate);
    r.Add<StatesStarter>("StatesStarter")
        .Field("m_statesPrefab", &StatesStarter::m_statesPrefab)
        .Field("m_startStateType", &StatesStarter::m_startStateType);
    r.Add<BaseState>("BaseState").Field("m_stateScene", &BaseState::m_stateScene);
    r.Add<RootState>("RootState").Inherit("BaseState");
    r.Add<WaitGOState>("WaitGOState").Inherit("BaseState");
    r.Add<MainState>("MainState").Inherit("BaseState");
    r.Add<ShopState>("ShopState").Inherit("BaseState");
    r.Add<StartState>("StartState").Inherit("BaseState");
    r.Add<LoadSceneState>("LoadSceneState")
        .Inherit("BaseState")
        .Field("m_asyncLoad", &LoadSceneState::m_asyncLoad)
        .Field("m_progressBar", &LoadSceneState::m_progressBar);
    r.Add<LoadingProgressBar>("LoadingProgressBar").Field("m_minProgressStep", &LoadingProgressBar::m_minProgressStep);
    DontDestroy::Register();
    SafeAreaFromFullScreenSetter::Register();
    SizeSetter::Register();
    ScaleAnimation::Register();
    RenderTexureSetter::Register();
    ReApplyShaders::Register();
    ReApplyShadersFast::Register();
    FPS2::Register();
    VersionText::Register();
    GOSpawner::Register();
    DestroyOnInvisible::Register();
    BattleManager::Register();
    // Interface: each type registers its fields and the methods templates bind to; bases first.
    GUIManager::Register();
    BaseGUIPanel::Register();
    MessagePanel::Register();
    QuitPanel::Register();
    StartScreenPanel::Register();
    BasePopupPanel::Register();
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
}

} // namespace drift
