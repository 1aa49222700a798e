/*
 * Describes the collider as Mesh geometry that shares the triangle mesh.
 */
#include "engine/physics/MeshCollider.h"

namespace engine {

ColliderGeometry MeshCollider::geometry() const {
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Mesh;
    g.mesh = mesh;
    return g;
}

} // namespace engine
