/*
 * Drives a GDManager component through simulated frames and checks what it does to engine-wide
 * state: frame rate, time scale, quality level, review service, stored preferences and the log.
 * The fixture installs the desktop services and the asset root first; a test then spawns the
 * manager, which has initialised itself after one frame, and calls it directly or through engine
 * broadcasts. That state is shared rather than owned by the manager, so start values and the order
 * of set-up, frame and assertion decide what a test proves.
 */
#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/platform/GameServicesDesktop.h"
#include "engine/platform/MemoryPreferenceStorage.h"
#include "engine/platform/ReviewServiceDesktop.h"
#include "engine/render/QualitySettings.h"
#include "game/design_data/DB.h"
#include "game/design_data/GDManager.h"
#include "game/framework/DependencyInjector.h"
#include "game/progress/AndroidCloudSaveProvider.h"
#include "game/progress/UserDataController.h"
#include "game/progress/UserSaveDataManager.h"
#include "game/services/AssetBundlesLoader.h"
#include "support/GameFixture.h"
#include "support/LogCapture.h"

using drift::GDManager;

namespace {

class GDManagerTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Starts from level 0 so that a later reading of 1 can only come from the manager.
        engine::QualitySettings::SetQualityLevel(0);
        engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
        engine::GameServices::SetCurrent(std::make_unique<engine::GameServicesDesktop>());
        auto r = std::make_unique<engine::ReviewServiceDesktop>();
        // The raw pointer must be taken before the move, which leaves r empty. The fixture doesn't
        // own the service: review is usable only while that object stays installed.
        review = r.get();
        engine::ReviewService::SetCurrent(std::move(r));
    }

    GDManager* Spawn(int frameRate = 60) {
        auto* go = engine::GameObject::Create("GDManager");
        auto* gd = go->AddComponent<GDManager>();
        // Must be set before the first frame, because start-up applies it: Spawn(45) ends with
        // both the engine's rate and lastTargetFrameRate at 45.
        gd->targetFrameRate = frameRate;
        Frames(1);
        return gd;
    }

    engine::ReviewServiceDesktop* review = nullptr;
};

TEST_F(GDManagerTest, StartsTheServicesOnceOnItsFirstFrame) {
    LogCapture log;
    GDManager* gd = Spawn(45);
    ASSERT_TRUE(gd->initialized());
    EXPECT_TRUE(drift::AssetBundlesLoader::MainBundleIsLoaded());
    EXPECT_TRUE(gd->m_db && gd->m_db->initialized());
    EXPECT_TRUE(log.Contains("GDManager.OnLoadDictionaries"));
    EXPECT_EQ(engine::Application::Get().targetFrameRate(), 45);
    EXPECT_EQ(gd->lastTargetFrameRate, 45);
    ASSERT_NE(gd->userDataController(), nullptr);
    EXPECT_EQ(gd->userDataController()->dbManager.get(), gd->m_db.get()) << "one DB for everyone";
    EXPECT_EQ(drift::DI::DependencyInjector::Resolve<GDManager>(), gd);
    EXPECT_TRUE(gd->gameObject()->IsPersistent());

    // A repeated call is counted in the log as #2 but loads nothing again, so the dictionary
    // message stays at one.
    gd->InitIfNeed();
    EXPECT_EQ(log.Count("InitIfNeed #2"), 1);
    EXPECT_EQ(log.Count("LoadDictionariesFromResources!!"), 1);
    gd->SetTargetFrameRate(30);
    EXPECT_EQ(engine::Application::Get().targetFrameRate(), 30);
    EXPECT_EQ(gd->lastTargetFrameRate, 30);
}

TEST_F(GDManagerTest, PauseStopsTimeAndRaisesOnlyOnChange) {
    GDManager* gd = Spawn();
    std::vector<bool> changes;
    int panelRequests = 0;
    gd->onPauseChanged.Add([&](bool p) { changes.push_back(p); });
    gd->onPauseRequestedInRace.Add([&] { ++panelRequests; });
    LogCapture log;

    gd->SetPause(true); // in the garage: time stops, no pause panel
    // Setting the same value again still writes a log line, hence two "SetPause True", but raises
    // no change event.
    gd->SetPause(true);
    EXPECT_TRUE(gd->isPaused());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    EXPECT_EQ(log.Count("SetPause True"), 2);
    EXPECT_EQ(panelRequests, 0);
    gd->SetPause(false);
    EXPECT_EQ(engine::Time::timeScale(), 1);

    gd->SetRacing(true);
    gd->SetPause(true);
    EXPECT_EQ(panelRequests, 1);
    gd->SetPause(false); // unpausing never asks for the panel
    EXPECT_EQ(panelRequests, 1);
    // Five SetPause calls give four events: the second true changed nothing and is absent.
    EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
    EXPECT_TRUE(log.Contains("SetPause False"));
}

TEST_F(GDManagerTest, LosingFocusPausesOnlyARunningRace) {
    struct Case {
        // An event is due only when racing is true and alreadyPaused is false. In the third row
        // the race is already paused, so losing focus has nothing to change and the pause simply
        // stays.
        bool racing, alreadyPaused, expectEvent;
    } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    GDManager* gd = Spawn();
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "racing " << c.racing << " paused " << c.alreadyPaused);
        gd->SetRacing(c.racing);
        gd->SetPause(c.alreadyPaused);
        int events = 0;
        // Subscribed after the SetPause above, so the set-up's own change isn't counted and events
        // reflects the focus loss alone.
        gd->onPauseChanged.Add([&](bool) { ++events; });
        engine::World::Get().BroadcastApplicationFocus(false);
        EXPECT_EQ(events, c.expectEvent ? 1 : 0);
        EXPECT_EQ(gd->isPaused(), c.alreadyPaused || c.expectEvent);
        // The listener holds a reference to events, which dies with this iteration. It has to go
        // before the SetPause(false) below, or that reset would be counted too, and later rows
        // would call a listener with a dangling reference.
        gd->onPauseChanged.Clear();
        gd->SetRacing(false);
        gd->SetPause(false);
    }
}

TEST_F(GDManagerTest, QualityPresetFollowsThePlayerSettingOnEverySceneLoad) {
    GDManager* gd = Spawn();
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1) << "no progress yet: high";
    gd->userDataController()->userSettings.IsLowQuality = true;
    // The scene builds nothing, so a changed level after loading it comes from the manager's
    // reaction to the load.
    engine::SceneManager::RegisterScene("QualityTestScene", [] {});
    engine::SceneManager::LoadScene("QualityTestScene");
    Frames(1);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
    // The argument is applied as given: the saved setting is still low quality here, yet true
    // brings level 1.
    gd->UpdateQualitySettings(true);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
    gd->UpdateQualitySettings(false);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 0);
    gd->userDataController()->userSettings.IsLowQuality = false;
    engine::SceneManager::LoadScene("QualityTestScene");
    Frames(1);
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), 1);
}

TEST_F(GDManagerTest, ReviewPromptOnceOnTracksThreeTenAndFifty) {
    GDManager* gd = Spawn();
    auto* user = gd->userDataController();
    struct Case {
        int track;
        bool rated;
        // A running total, since the service keeps counting through the loop. Track 10 prompts
        // once and its repeat doesn't; 11 is no prompt track; 3 is refused while rated. That
        // refusal doesn't use the track up: unrated, 3 prompts and the total becomes 2, even
        // though it is lower than the 10 shown before. Track 50 makes it 3.
        int expectedRequests;
    } cases[] = {{10, false, 1}, {10, false, 1}, {11, false, 1}, {3, true, 1}, {3, false, 2}, {50, false, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE("track " + std::to_string(c.track));
        user->setCurrentTrack(c.track);
        user->rateUsWasRated = c.rated;
        gd->TryShowInAppReview();
        // The request and the launch complete over several frames; both counters are read only
        // after that.
        Frames(8);
        EXPECT_EQ(review->requestCount(), c.expectedRequests);
        EXPECT_EQ(review->launchCount(), c.expectedRequests);
    }
    EXPECT_EQ(user->lastTrackRateUsWasShowed, 50);
}

TEST_F(GDManagerTest, ReviewServiceErrorsAreLoggedAndEndTheTask) {
    GDManager* gd = Spawn();
    auto* user = gd->userDataController();
    LogCapture log;
    review->ForceRequestError(engine::ReviewErrorCode::NetworkError);
    user->setCurrentTrack(3);
    gd->TryShowInAppReview();
    Frames(8);
    EXPECT_TRUE(log.Contains("requestFlowOperation.Error=NetworkError"));
    // A failed request ends the task before the launch step, so the launch is never attempted.
    EXPECT_EQ(review->launchCount(), 0);

    review->ForceRequestError(engine::ReviewErrorCode::NoError);
    review->ForceLaunchError(engine::ReviewErrorCode::InternalError);
    // Another prompt track keeps this half independent of whether the failed attempt on track 3
    // already counts as shown.
    user->setCurrentTrack(10);
    engine::Time::setTimeScale(0); // the prompt runs during a pause too
    gd->TryShowInAppReview();
    Frames(8);
    EXPECT_TRUE(log.Contains("launchFlowOperation.Error=InternalError"));
}

TEST_F(GDManagerTest, QuitSavesProgressButNeverBeforeItWasLoaded) {
    drift::UserSaveDataManager::userSaveDataProvider = std::make_shared<drift::AndroidCloudSaveProvider>();
    GDManager* gd = Spawn();
    auto& prefs = engine::PreferenceStorage::Current();

    gd->userDataController()->setCurrentTrack(9);
    engine::Application::Get().Shutdown(); // quitting during start-up: the stored progress must survive
    EXPECT_FALSE(prefs.HasKey("user_saved_data"));

    // Allows a second Shutdown on the same application object. With the load done in between, the
    // same quit path now writes the progress.
    engine::Application::Get().Reset();
    gd->userDataController()->LoadSavedUserData(nullptr);
    // Set after the load so that loaded data can't overwrite the 4 expected in the saved text.
    gd->userDataController()->setCurrentTrack(4);
    engine::Application::Get().Shutdown();
    EXPECT_NE(prefs.GetString("user_saved_data").find("\"currentTrack\":4"), std::string::npos);
}

TEST_F(GDManagerTest, CloseApplicationAsksTheEngineToQuit) {
    GDManager* gd = Spawn();
    LogCapture log;
    gd->CloseApplication();
    EXPECT_TRUE(log.Contains("CloseApplication"));
    // Only the request is recorded; the process keeps running, which lets the test read the flag.
    EXPECT_TRUE(engine::Application::Get().quitRequested());
}

} // namespace
