#pragma once
#include "engine/core/Ref.h"
#include "game/ui/BaseGUIPanel.h"

namespace engine {
class Image;
class Text;
} // namespace engine

namespace drift {

class GameController;

// The place badge hovering over the player's car during a race: a crown in first place, the place
// ("2nd", "11th") otherwise.
class UserPlacePanel : public BaseGUIPanel {
public:
    engine::Ref<engine::Text> userPlaceText;
    engine::Ref<engine::Image> userPlaceCrown;
    float positionUpDelta = 3;

    GameController* gameController() const;

    void OnEnable() override;
    void LateUpdate() override;

    static void Register();

private:
    void Refresh();
};

} // namespace drift
