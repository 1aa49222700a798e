#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

#include <memory>

namespace engine {
class Material;
}

namespace drift {

class GameController;
class GhostPath;

// One ghost in a race: each frame, before the frame is drawn, puts its object where the recorded run
// was at the race's time, fading in after the start press and out once the run is over, and fading
// away as it comes onto the player's car (so the two never flicker through each other where they
// drive the same line). It reads the player's car and moves only its own transform and material.
// Made by GhostRace.
class GhostCar : public engine::Component {
public:
    static constexpr float FADE_SECONDS = 0.5f;
    // Unseen this close to the player's car, at full opacity from here on (metres).
    static constexpr float HIDDEN_WITHIN = 1.f, SHOWN_FROM = 5.f;

    std::shared_ptr<const GhostPath> path;
    engine::Ref<GameController> race;
    std::shared_ptr<engine::Material> material; // shared by the ghost's renderers
    engine::Color tint;                         // its alpha is the ghost's full opacity

    // The opacity `seconds` into a race, for a run of `duration` seconds, `distance` from the player's car.
    static float Opacity(double seconds, double duration, float distance, float full);

    void LateUpdate() override;
};

} // namespace drift
