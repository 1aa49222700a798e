#pragma once
#include "game/services/PrivacyPanelLogic.h"
#include "game/ui/BaseGUIPanel.h"

namespace drift {

class GUIManager;

// The privacy-consent dialog at first start: accept (recorded and saved at once), quit, or read the
// terms of use or the privacy policy in the browser.
class PrivacyPanel : public BaseGUIPanel {
public:
    PrivacyPanelLogic logic;
    DI::Dependency<GUIManager> guiManager;

    void Awake() override;
    void OnEnable() override;
    void Show() override;

    void OnAccepButtonClick() { logic.OnAccepButtonClick(); }
    void OnQuitButtonClick() { logic.OnQuitButtonClick(); }
    void OnTermsButtonClick() { logic.OnTermsButtonClick(); }
    void OnPrivacyButtonClick() { logic.OnPrivacyButtonClick(); }
    // The back key does not dismiss the question; it asks whether to quit.
    void OnGlobalBackButtonClick() override;

    static void Register();
    DI_DECLARE_DEPENDENCIES();
};

} // namespace drift
