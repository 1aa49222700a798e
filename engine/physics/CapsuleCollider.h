#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A capsule along a local axis (`direction` 0 = x, 1 = y, 2 = z); `height` is end to end, caps
// included, and never less than the diameter.
class CapsuleCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;
    float height = 2;
    int direction = 1;

    ColliderGeometry geometry() const override;
    bool HasGeometry(const ColliderGeometry& g) const override;
};

} // namespace engine
