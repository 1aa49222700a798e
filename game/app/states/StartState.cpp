/*
 * Runs the start-up sequence as a chain of tasks and callbacks. Entering the state starts a timed
 * task that sets up the save system and asks its provider for the saved data, either at once or
 * through a one-shot subscription. Both routes meet in OnLoadSavedDataFromCloud, which fills the
 * user's progress and then schedules the change to MainState.
 */
#include "game/app/states/StartState.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "game/app/states/MainState.h"
#include "game/app/states/States.h"
#include "game/design_data/GDManager.h"
#include "game/progress/IUserSavedDataProvider.h"
#include "game/progress/UserDataController.h"
#include "game/progress/UserSaveDataManager.h"

namespace drift {

DI_DEFINE_DEPENDENCIES(StartState, BaseState, gdManager)

void StartState::OnInit() {
    BaseState::OnInit();
    DI::DependencyInjector::MakeDependenciesInjected(this);
}

void StartState::OnEnter() {
    BaseState::OnEnter();
    StartTask(GlobalInitialization());
}

engine::Task StartState::GlobalInitialization() {
    co_await engine::NextFrame{};
    engine::Application::Get().SetSleepTimeout(-1); // never sleep
    co_await engine::WaitForSeconds{2.5f};
    UserSaveDataManager::Initialize();
    co_await engine::WaitForSeconds{0.5f};
    IUserSavedDataProvider* provider = UserSaveDataManager::GetUserSaveDataProvider();
    if (provider && provider->initialized()) {
        OnLoadSavedDataFromCloud(provider->GetUserSavedData());
    } else if (provider) {
        // The provider is not ready yet, so the sequence continues in the callback. The callback
        // binds an identical delegate to remove itself, so the data is loaded once even if the
        // event fires again.
        provider->onInitializationFinished().Subscribe(
            engine::Delegate<void(bool)>::Bind<&StartState::StartState_onInitializationFinished>(this));
        engine::Log::Info("Waiting for used saved data initialization!!!!");
    }
}

void StartState::StartState_onInitializationFinished(bool) {
    if (IUserSavedDataProvider* provider = UserSaveDataManager::GetUserSaveDataProvider()) {
        provider->onInitializationFinished().Remove(
            engine::Delegate<void(bool)>::Bind<&StartState::StartState_onInitializationFinished>(this));
        engine::Log::Info("StartState_onInitializationFinished");
        OnLoadSavedDataFromCloud(provider->GetUserSavedData());
    }
}

void StartState::OnLoadSavedDataFromCloud(UserDataSaveHolderPtr savedDataFromCloud) {
    engine::Log::Info("OnLoadSavedDataFromCloud");
    if (GDManager* gd = gdManager.get())
        if (UserDataController* progress = gd->userDataController()) {
            // The load comes first, so the pending reward is paid on top of the loaded progress.
            progress->LoadSavedUserData(savedDataFromCloud);
            progress->PayPendingRaceReward();
        }
    // Outside both checks, so the garage opens even when there is no manager or progress
    // controller to load into.
    StartTask(GoToGarage());
}

engine::Task StartState::GoToGarage() {
    // One frame later, so the change is not nested inside the state machine's own change.
    co_await engine::NextFrame{};
    States::Change<MainState>();
}

void StartState::Register() {
    engine::ComponentRegistry::Get().Add<StartState>("StartState").Inherit("BaseState");
}

} // namespace drift
