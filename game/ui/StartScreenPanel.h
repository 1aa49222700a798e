#pragma once
#include "game/ui/BaseGUIPanel.h"

namespace drift {

// The start screen's own panel, shown by StartCanvas while the game starts up: the back key on the
// start screen offers to quit, as it does in the garage.
class StartScreenPanel : public BaseGUIPanel {
public:
    void OnGlobalBackButtonClick() override;

    static void Register();
};

} // namespace drift
