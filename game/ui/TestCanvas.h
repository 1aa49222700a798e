#pragma once
#include "game/ui/BaseCanvas.h"

namespace drift {

// The test screen's root, with a button that reloads the current scene from scratch.
class TestCanvas : public BaseCanvas {
public:
    void OnRestartButtonClick();

    static void Register();
};

} // namespace drift
