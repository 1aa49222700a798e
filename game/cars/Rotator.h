#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace drift {

// Spins the object about an axis of its own at a constant rate.
class Rotator : public engine::Component {
public:
    engine::Vector3 rotationVector = engine::Vector3::up();
    float rotationSpeed = 0; // degrees per second

    void Update() override;

    static void Register();
};

} // namespace drift
