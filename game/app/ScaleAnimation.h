#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace drift {

// Pulses its object's scale around 1 on a sine of game time (a glowing button, a bobbing gem);
// it stands still while the game is paused.
class ScaleAnimation : public engine::Component {
public:
    float timeScale = 1;
    float magnitude = 0.1f;
    float phase = 0;
    bool randomPhase = false;
    engine::Vector3 scale{1, 1, 1};

    void Start() override;
    void Update() override;

    static void Register();
};

} // namespace drift
