#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {

// Slides its object back and forth between where it starts and start + travel, easing in and out
// at the ends. With a Rigidbody (kinematic) it moves through MovePosition, so what it passes
// through hears about it on the step it happens.
class Shuttle : public Component {
public:
    Vector3 travel{10, 0, 0};
    float speed = 4; // m/s at the middle of the run

    Vector3 startPosition() const { return m_start; }

    void Start() override;
    void FixedUpdate() override;

private:
    Vector3 m_start;
    float m_phase = 0; // radians; the offset is (1 - cos) / 2 of travel
};

} // namespace engine
