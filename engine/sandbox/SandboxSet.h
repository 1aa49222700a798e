#pragma once
#include "engine/core/Component.h"

namespace engine {

// The sandbox's 3D set, built by code when its object wakes: ground, road, the lit and fogged box
// row, the mirrored object, the car, trees, the smoke puff, the skid trail and the showroom camera
// drawing into a render target (the overlay shows it). The set's own static ball is removed: the
// scene file drops a real one in its place.
class SandboxSet : public Component {
public:
    // Extra rows of detailed props, for measuring heavier scenes.
    int propRows = 0;

    void Awake() override;
};

} // namespace engine
