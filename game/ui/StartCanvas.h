#pragma once
#include "game/ui/BaseCanvas.h"

namespace drift {

class BaseState;

// The start screen's root: it outlives the start scene and goes once the garage state is entered.
class StartCanvas : public BaseCanvas {
public:
    void OnEnable() override;
    void OnDisable() override;

    static void Register();

private:
    void OnEnterToNewState(BaseState* state);
};

} // namespace drift
