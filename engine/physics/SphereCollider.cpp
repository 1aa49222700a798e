/*
 * Hands the centre and radius over as set, applying no scale here.
 */
#include "engine/physics/SphereCollider.h"

namespace engine {

ColliderGeometry SphereCollider::geometry() const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Sphere;
    g.center = center;
    g.radius = radius;
    return g;
}

} // namespace engine
