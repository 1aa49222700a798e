#include "engine/physics/BoxCollider.h"

namespace engine {

ColliderGeometry BoxCollider::geometry() const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Box;
    g.center = center;
    g.size = size;
    return g;
}

bool BoxCollider::HasGeometry(const ColliderGeometry& g) const {
    // The other fields are the defaults whenever the kind is a box's.
    return g.kind == ColliderGeometry::Kind::Box && g.center == center && g.size == size;
}

} // namespace engine
