/*
 * Copies the capsule's fields into a ColliderGeometry and compares against one.
 */
#include "engine/physics/CapsuleCollider.h"

namespace engine {

ColliderGeometry CapsuleCollider::geometry() const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Capsule;
    g.center = center;
    g.radius = radius;
    g.height = height;
    // An axis outside 0 to 2 becomes y, so 5 matches 1 in HasGeometry.
    g.direction = direction < 0 || direction > 2 ? 1 : direction;
    return g;
}

bool CapsuleCollider::HasGeometry(const ColliderGeometry& g) const { return geometry() == g; }

} // namespace engine
