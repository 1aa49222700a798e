#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/framework/DependencyInjector.h"

namespace drift {

class DB;
class GUIManager;
class UserDataController;

// The long-lived hub every screen and race component reaches for the common state: it starts the
// design database, owns the player's progress model and the global pause, applies the quality preset
// and the frame-rate cap, offers the review prompt and saves progress at quit. One persistent scene
// object, found through the dependency injector.
class GDManager : public engine::Component, public DI::Injectable {
public:
    static void Register();
    GDManager();
    ~GDManager() override;

    int targetFrameRate = 60;
    int lastTargetFrameRate = 0;

    bool isPaused() const { return m_isPaused; }
    engine::Event<bool> onPauseChanged;
    bool initialized() const { return m_initialized; }
    // Null before InitIfNeed.
    UserDataController* userDataController() const { return m_userDataController.get(); }

    DI::Dependency<DB> m_db;
    DI::Dependency<GUIManager> m_guiManager;

    // Race seams. The race controller says when a race is on (its state is Racing) and when it is
    // over; the race HUD subscribes to onPauseRequestedInRace to show the pause panel.
    void SetRacing(bool racing) { m_racing = racing; }
    bool isRacing() const { return m_racing; }
    engine::Event<> onPauseRequestedInRace;

    void InitIfNeed();
    void SetPause(bool pause);
    void SetTargetFrameRate(int n);
    void UpdateQualitySettings();
    void UpdateQualitySettings(bool isHighSettings);
    // Offers the platform review prompt on tracks 3, 10 and 50, once per track.
    void TryShowInAppReview();
    void CloseApplication();
    void OnLoadDictionaries();

    void Awake() override;
    void Start() override;
    // Debug keys: F7 switches the interface to English, F8 to Russian.
    void Update() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;
    // The progress save point (see UserDataController::SaveUserDataLocalAndOnCloud).
    void SaveProgress();
    void OnApplicationQuit() override;

    DI_DECLARE_DEPENDENCIES();

private:
    bool m_racing = false;
    void OnSceneLoaded(const std::string& scene);
    engine::Task ReviewTask();

    bool m_initialized = false;
    bool m_isPaused = false;
    std::unique_ptr<UserDataController> m_userDataController;
};

} // namespace drift
