#pragma once
#include "game/ui/BaseCanvas.h"

namespace drift {

// The race scene's screen root: once it starts, the scene is ready and the loading screen goes.
class BattleCommonCanvas : public BaseCanvas {
public:
    void Start() override;

    static void Register();
};

} // namespace drift
