#pragma once
#include "game/ui/BaseGUIPanel.h"

namespace drift {

class GUIManager;

// The start screen's own panel, shown by StartCanvas while the game starts up: the back key on the
// start screen offers to quit, as it does in the garage.
class StartScreenPanel : public BaseGUIPanel {
public:
    DI::Dependency<GUIManager> guiManager;

    void OnGlobalBackButtonClick() override;

    static void Register();
    DI_DECLARE_DEPENDENCIES();
};

} // namespace drift
