#pragma once
#include "game/ui/BaseCanvas.h"

namespace drift {

class BaseState;

// The start screen's root: it outlives the start scene and goes once the garage state is entered.
// It draws over the loading screen, so start-up dialogs are seen, and shows StartScreenPanel.
class StartCanvas : public BaseCanvas {
public:
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    static void Register();

private:
    void OnEnterToNewState(BaseState* state);
};

} // namespace drift
