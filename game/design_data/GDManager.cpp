/*
 * Startup has two stages. Awake makes the object outlive scene changes, applies a quality preset
 * and subscribes to scene loads; Start then loads the main asset bundle before InitIfNeed injects
 * the dependencies, loads the dictionaries and creates the user data controller. From then on,
 * pausing, losing focus and quitting all lead to SaveProgress, which does nothing while that
 * controller is null. Every later scene load applies the quality preset again from the user's
 * settings.
 */
#include "game/design_data/GDManager.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/render/QualitySettings.h"
#include "engine/platform/ReviewService.h"
#include "engine/scene/SceneManager.h"
#include "game/design_data/DB.h"
#include "game/progress/UserDataController.h"
#include "game/services/AssetBundlesLoader.h"
#include "game/ui/GUIManager.h"
#include "game/ui/LocalizationManager.h"
#include "game/util/Format.h"
#include "game/util/UtilsCommon.h"

namespace drift {

using engine::Log;

DI_DEFINE_DEPENDENCIES(GDManager, DI::Injectable, m_db, m_guiManager)

namespace {
constexpr int LOW_QUALITY = 0;
constexpr int HIGH_QUALITY = 1;
bool IsReviewTrack(int track) { return track == 3 || track == 10 || track == 50; }
} // namespace

// Defined here because destroying the unique_ptr needs the full UserDataController type, which the
// header only forward-declares.
GDManager::GDManager() = default;
GDManager::~GDManager() = default;

void GDManager::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    UpdateQualitySettings();
    auto handler = engine::Delegate<void(const std::string&)>::Bind<&GDManager::OnSceneLoaded>(this);
    engine::SceneManager::sceneLoaded.Subscribe(handler);
}

void GDManager::Start() {
    AssetBundlesLoader::LoadMainAssetBundle();
    InitIfNeed();
}

void GDManager::Update() {
    if (engine::Input::GetKeyDown(engine::Key::F7)) LocalizationManager::SetLanguage(SystemLanguage::English);
    if (engine::Input::GetKeyDown(engine::Key::F8)) LocalizationManager::SetLanguage(SystemLanguage::Russian);
}

void GDManager::OnDestroy() {
    // The subscriptions from Awake and InitIfNeed are bound to this object, so both are dropped
    // before it goes away. m_db is tested because it is empty if injection never ran or found
    // nothing.
    engine::SceneManager::sceneLoaded.Remove(engine::Delegate<void(const std::string&)>::Bind<&GDManager::OnSceneLoaded>(this));
    if (m_db) m_db->onLoadDictionaries.Remove(engine::Action::Bind<&GDManager::OnLoadDictionaries>(this));
}

void GDManager::OnSceneLoaded(const std::string&) { UpdateQualitySettings(); }

void GDManager::InitIfNeed() {
    Log::Info("InitIfNeed");
    if (m_initialized) return;
    Log::Info("InitIfNeed #2");
    DI::DependencyInjector::MakeDependenciesInjected(this);
    if (m_db) {
        // Subscribed before the load starts, so a notification raised during loading still reaches
        // the handler. The user data controller is not created until after this block.
        m_db->onLoadDictionaries.Subscribe(engine::Action::Bind<&GDManager::OnLoadDictionaries>(this));
        m_db->LoadDictionariesFromResources();
    }
    SetTargetFrameRate(targetFrameRate);
    m_userDataController = std::make_unique<UserDataController>();
    m_initialized = true;
}

void GDManager::OnLoadDictionaries() { Log::Info("GDManager.OnLoadDictionaries"); }

void GDManager::SetPause(bool pause) {
    Log::Info(Format("SetPause {0}", pause));
    // A repeated value stops here, so a second SetPause(true) raises no events and saves nothing.
    // The flag changes before the events go out, so a handler that asks for the same state again
    // returns at once.
    if (pause == m_isPaused) return;
    m_isPaused = pause;
    if (pause && m_racing) onPauseRequestedInRace.Raise();
    engine::Time::setTimeScale(pause ? 0.f : 1.f);
    onPauseChanged.Raise(pause);
    if (pause) SaveProgress(); // a paused game is often the last thing the player sees before it is killed
}

void GDManager::SaveProgress() {
    if (m_userDataController) m_userDataController->SaveUserDataLocalAndOnCloud();
}

void GDManager::SetTargetFrameRate(int n) {
    engine::Application::Get().SetTargetFrameRate(n);
    // Remembers the cap last applied; targetFrameRate, the configured value, is left as it was.
    lastTargetFrameRate = n;
}

void GDManager::UpdateQualitySettings() {
    // While the controller is null the high preset is used, so a low-quality choice counts only
    // from the first call after InitIfNeed.
    bool low = m_userDataController && m_userDataController->userSettings.IsLowQuality;
    engine::QualitySettings::SetQualityLevel(low ? LOW_QUALITY : HIGH_QUALITY, true);
}

void GDManager::UpdateQualitySettings(bool isHighSettings) {
    engine::QualitySettings::SetQualityLevel(isHighSettings ? HIGH_QUALITY : LOW_QUALITY, true);
}

void GDManager::TryShowInAppReview() {
    if (!m_userDataController || m_userDataController->rateUsWasRated) return;
    int t = m_userDataController->currentTrack();
    // Moving from track 3 to track 10 passes both tests. A second call on track 10 stops here,
    // because the number is recorded before the task starts, even if the request then fails.
    if (t == m_userDataController->lastTrackRateUsWasShowed || !IsReviewTrack(t)) return;
    m_userDataController->lastTrackRateUsWasShowed = t;
    StartTask(ReviewTask());
}

engine::Task GDManager::ReviewTask() {
    auto request = engine::ReviewService::Current().RequestReviewFlow();
    // Named awaiters: GCC 12 mishandles temporaries holding lambdas across a suspension.
    engine::WaitUntil requested{[request] { return request->isDone; }};
    co_await requested;
    if (request->error != engine::ReviewErrorCode::NoError || !request->reviewInfo) {
        Log::Error(Format("requestFlowOperation.Error={0}", engine::ReviewErrorCodeName(request->error)));
        co_return;
    }
    auto launch = engine::ReviewService::Current().LaunchReviewFlow(*request->reviewInfo);
    engine::WaitUntil launched{[launch] { return launch->isDone; }};
    co_await launched;
    if (launch->error != engine::ReviewErrorCode::NoError)
        Log::Error(Format("launchFlowOperation.Error={0}", engine::ReviewErrorCodeName(launch->error)));
}

void GDManager::CloseApplication() {
    Log::Info("CloseApplication");
    engine::Application::Get().Quit();
}

void GDManager::OnApplicationFocus(bool hasFocus) {
    // Regaining focus does not resume the race: the pause stays until something calls
    // SetPause(false).
    if (hasFocus) return;
    // A phone may kill a game it has sent to the background without another word.
    if (!m_isPaused && m_racing) SetPause(true);
    else SaveProgress();
}

void GDManager::OnApplicationPause(bool paused) {
    if (paused) SaveProgress();
}

void GDManager::OnApplicationQuit() { SaveProgress(); }

void GDManager::Register() {
    engine::ComponentRegistry::Get().Add<GDManager>("GDManager").Field("targetFrameRate", &GDManager::targetFrameRate);
}

} // namespace drift
