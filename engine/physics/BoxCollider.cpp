/*
 * Packs the box's local centre and size, still unscaled, into a fresh ColliderGeometry.
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

ColliderGeometry BoxCollider::geometry() const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Box;
    g.center = center;
    g.size = size;
    return g;
}

} // namespace engine
