#pragma once
#include "engine/core/Component.h"

namespace drift {

// Throws `count` particles of the ParticleSystem on its object once, when it starts (hit effects:
// the obstacle spawns the effect and destroys it a few seconds later).
class ParticleBurst : public engine::Component {
public:
    static void Register();
    int count = 20;

    void Start() override;
};

} // namespace drift
