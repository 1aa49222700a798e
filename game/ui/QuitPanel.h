#pragma once
#include "game/ui/BaseGUIPanel.h"

namespace drift {

// "Do you want to quit?": yes quits the application, no and the back key close the panel.
class QuitPanel : public BaseGUIPanel {
public:
    void OnYesButtonClick();
    void OnNoButtonClick();

    static void Register();
};

} // namespace drift
