#include "engine/physics/SphereCollider.h"

namespace engine {

ColliderGeometry SphereCollider::geometry() const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Sphere;
    g.center = center;
    g.radius = radius;
    return g;
}

bool SphereCollider::HasGeometry(const ColliderGeometry& g) const {
    // The other fields are the defaults whenever the kind is a sphere's.
    return g.kind == ColliderGeometry::Kind::Sphere && g.center == center && g.radius == radius;
}

} // namespace engine
