#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// An oriented box: `center` and `size` in the object's local space.
class BoxCollider : public Collider {
public:
    Vector3 center;
    Vector3 size = Vector3::one();

    ColliderGeometry geometry() const override;
    bool HasGeometry(const ColliderGeometry& g) const override;
};

} // namespace engine
