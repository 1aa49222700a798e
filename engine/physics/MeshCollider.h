#pragma once
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionMesh.h"

#include <memory>

namespace engine {

// Triangles built by code (road surfaces, ramps), in the object's local space; meant for static
// geometry. Copies of a template share one mesh, and with it the search tree built for it.
// Mirrored (negative-scale) objects are fine; rays hit either face.
class MeshCollider : public Collider {
public:
    std::shared_ptr<const CollisionMesh> mesh;

    ColliderGeometry geometry() const override;
    bool HasGeometry(const ColliderGeometry& g) const override;
};

} // namespace engine
