#pragma once
#include "engine/core/Task.h"
#include "game/app/states/BaseState.h"

namespace drift {

// The garage and the races: loads "Main" in the background every time it is entered.
class MainState : public BaseState {
public:
    static void Register();
    static constexpr const char* MAIN_SCENE_NAME = "Main";
    void OnEnter() override;
    void OnExit() override;
    void OnPaused() override;
    void OnResume() override;
    void OnDestroy() override;

private:
    engine::Task LoadMainScene();
};

} // namespace drift
