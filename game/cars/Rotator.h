#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace drift {

// Spins the object about an axis of its own at a constant rate. In a headless run, where nothing is
// ever drawn, it does not spin unless a collider turns with it.
class Rotator : public engine::Component {
public:
    engine::Vector3 rotationVector = engine::Vector3::up();
    float rotationSpeed = 0; // degrees per second

    void Start() override;
    void Update() override;

    static void Register();

private:
    bool m_shown = true;
};

} // namespace drift
