#pragma once
#include "game/ui/BaseGUIPanel.h"

namespace drift {

// "Do you want to quit?": yes quits the application, no and the back key close the panel.
class QuitPanel : public BaseGUIPanel {
public:
    void OnYesButtonClick();
    void OnNoButtonClick();

    // Whether a quit panel is on screen; kept up to date by the panels themselves, so the steering
    // panel can ask every frame without searching the world.
    static bool AnyShown() { return s_shown > 0; }

    void OnEnable() override;
    void OnDisable() override;

    static void Register();

private:
    static int s_shown;
};

} // namespace drift
