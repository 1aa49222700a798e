#include "game/app/GameComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/app/TimeHelper.h"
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

namespace drift {

void RegisterGameComponents() {
    auto& r = engine::ComponentRegistry::Get();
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
}

} // namespace drift
