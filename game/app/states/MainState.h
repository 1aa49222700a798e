#pragma once
#include <string>
#include <vector>

#include "engine/core/Task.h"
#include "game/app/states/BaseState.h"

namespace drift {

// The garage and the races: loads "Main" in the background every time it is entered.
class MainState : public BaseState {
public:
    static constexpr const char* MAIN_SCENE_NAME = "Main";
    void OnEnter() override;

    // Messages posted from below (damaged progress or game data), one box after the other.
    static void ShowPlayerNotices(std::vector<std::string> keys);

private:
    engine::Task LoadMainScene();
};

} // namespace drift
