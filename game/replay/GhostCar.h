#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace engine {
class Material;
}

namespace drift {

class GameController;
class GhostPath;

// One ghost in a race: each frame, before the frame is drawn, puts its object where the recorded run
// was at the race's time, fading in after the start press and out once the run is over. It only
// moves its own transform and tints its own material. Made by GhostRace.
class GhostCar : public engine::Component {
public:
    static constexpr float FADE_SECONDS = 0.5f;

    std::shared_ptr<const GhostPath> path;
    engine::Ref<GameController> race;
    std::shared_ptr<engine::Material> material; // shared by the ghost's renderers
    engine::Color tint;                         // its alpha is the ghost's full opacity

    // The opacity `seconds` into a race, for a run of `duration` seconds.
    static float Opacity(double seconds, double duration, float full);

    void LateUpdate() override;
};

} // namespace drift
