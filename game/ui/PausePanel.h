#pragma once
#include "engine/core/Ref.h"
#include "game/ui/BaseGUIPanel.h"

namespace engine {
class Text;
}

namespace drift {

class DB;
class GDManager;
class GUIManager;

// The pause dialog of a race: the score so far against the target, resume, and quit to the garage.
// The back key asks whether to quit the game.
class PausePanel : public BaseGUIPanel {
public:
    DI::Dependency<GDManager> gdManager;
    DI::Dependency<GUIManager> guiManager;
    DI::Dependency<DB> dbManager;
    engine::Ref<engine::Text> scoresValueText;

    void OnEnable() override;
    void OnResumeButtonClick();
    // Gives the race up: back to the garage of the same track, nothing paid.
    void OnQuitToGarageButtonClick();
    void OnGlobalBackButtonClick() override;

    static void Register();
    DI_DECLARE_DEPENDENCIES();
};

} // namespace drift
