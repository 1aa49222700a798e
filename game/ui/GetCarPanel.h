#pragma once
#include "engine/core/Ref.h"
#include "game/ui/BaseGUIPanel.h"

namespace engine {
class Image;
class Text;
}

namespace drift {

class DB;
class GDManager;
class GUIManager;

// The one-time starter-car offer: the car for one rewarded video.
class GetCarPanel : public BaseGUIPanel {
public:
    DI::Dependency<DB> db;
    DI::Dependency<GDManager> gdManager;
    DI::Dependency<GUIManager> guiManager;
    engine::Ref<engine::Text> header;
    // The picture's painted parts: the body takes the car's paint as the shop shows it, the roof a
    // lighter shade of it.
    engine::Ref<engine::Image> paintBody, paintRoof;

    int carIdToGet() const;

    void Show() override;
    void OnWatchButtonClick();
    void OnQuitButtonClick();
    void OnGlobalBackButtonClick() override;
    // The video rewarded: the car is the player's and stands at the start.
    void OnCarVideoWatched();

    static void Register();
    DI_DECLARE_DEPENDENCIES();
};

} // namespace drift
