#pragma once
#include "engine/core/Task.h"
#include "game/framework/DependencyInjector.h"
#include "game/app/states/BaseState.h"
#include "game/progress/UserDataSaveHolder.h"

namespace drift {

class GDManager;

// The global start-up: waits for the managers, loads the saved progress, then opens the garage.
class StartState : public BaseState {
public:
    static void Register();
    DI::Dependency<GDManager> gdManager;
    DI_DECLARE_DEPENDENCIES();

    void OnInit() override;
    void OnEnter() override;
    void OnLoadSavedDataFromCloud(UserDataSaveHolderPtr savedDataFromCloud);
    void StartState_onInitializationFinished(bool success);

private:
    engine::Task GlobalInitialization();
    engine::Task GoToGarage();
};

} // namespace drift
