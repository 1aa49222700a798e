#pragma once
#include "engine/core/Component.h"
#include "game/framework/DependencyInjector.h"

namespace drift {

class SettingsManager;

// Applies the interface language when the application starts (it sits on the persistent GUI
// object of the first scene): the stored "selectedLanguage" when one was chosen, otherwise the
// system language when the game has it, otherwise English.
class StartupLanguage : public engine::Component, public DI::Injectable {
public:
    DI::Dependency<SettingsManager> settingsManager;

    void Awake() override;

    static void Register();
    DI_DECLARE_DEPENDENCIES();
};

} // namespace drift
