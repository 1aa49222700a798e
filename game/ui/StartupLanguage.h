#pragma once
#include "engine/core/Component.h"

namespace drift {

// Applies the interface language when the application starts (it sits on the persistent GUI
// object of the first scene): the stored "selectedLanguage" when one was chosen, otherwise the
// system language when the game has it, otherwise English.
class StartupLanguage : public engine::Component {
public:
    void Awake() override;

    static void Register();
};

} // namespace drift
