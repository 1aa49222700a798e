#include "engine/physics/MeshCollider.h"

namespace engine {

ColliderGeometry MeshCollider::geometry() const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Mesh;
    g.mesh = mesh;
    return g;
}

bool MeshCollider::HasGeometry(const ColliderGeometry& g) const {
    // The other fields are the defaults whenever the kind is a mesh's.
    return g.kind == ColliderGeometry::Kind::Mesh && g.mesh == mesh;
}

} // namespace engine
