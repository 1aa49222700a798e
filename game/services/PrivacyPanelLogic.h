#pragma once
#include <functional>

#include "game/framework/DependencyInjector.h"

namespace drift {

class DB;
class GDManager;

// What the privacy dialog's buttons do. The dialog panel owns one, asks it to inject its
// collaborators when the panel is enabled and when it is shown, wires its four buttons to the
// handlers and sets `hidePanel` to its own hide. Accepting records the acceptance and saves at once;
// quitting leaves it unrecorded so the dialog comes back at the next start; the two links keep the
// dialog open.
class PrivacyPanelLogic : public DI::Injectable {
public:
    DI::Dependency<DB> dbManager;
    DI::Dependency<GDManager> gdManager;
    std::function<void()> hidePanel;

    void InjectDependencies();

    void OnAccepButtonClick();
    void OnQuitButtonClick();
    void OnTermsButtonClick();
    void OnPrivacyButtonClick();

    DI_DECLARE_DEPENDENCIES();

private:
    void OpenUrl(bool terms);
};

} // namespace drift
