#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A sphere; a non-uniform scale uses its largest axis, as other game engines do.
class SphereCollider : public Collider {
public:
    Vector3 center;
    float radius = 0.5f;

    ColliderGeometry geometry() const override;
};

} // namespace engine
