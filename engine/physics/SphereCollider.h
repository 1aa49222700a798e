#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A sphere; under a non-uniform scale its radius follows the largest axis.
class SphereCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;

    ColliderGeometry geometry() const override;
    bool HasGeometry(const ColliderGeometry& g) const override;
};

} // namespace engine
