#pragma once
#include "engine/core/Ref.h"
#include "game/ui/BaseGUIPanel.h"

#include <string>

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
    // The place in the interface language: "hud_place_1" to "hud_place_3", then "hud_place_n" filled
    // with the number; the English forms if a text is missing.
    static std::string PlaceText(int place);

    void OnEnable() override;
    void LateUpdate() override;

    static void Register();

private:
    void Refresh();
};

} // namespace drift
