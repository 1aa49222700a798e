#pragma once
#include "engine/math/Vector3.h"

#include <memory>
#include <vector>

namespace engine {

namespace detail {
struct MeshShapeData;
}

// Triangle data for MeshCollider: vertices and three indices per triangle. Immutable once made;
// share it through std::shared_ptr between all the colliders that use it.
class CollisionMesh {
public:
    // Throws engine::Error when the index count is not a multiple of 3 or an index is out of range.
    CollisionMesh(std::vector<Vector3> vertices, std::vector<int> triangles);
    ~CollisionMesh();
    CollisionMesh(const CollisionMesh&) = delete;
    CollisionMesh& operator=(const CollisionMesh&) = delete;

    const std::vector<Vector3>& vertices() const { return m_vertices; }
    const std::vector<int>& triangles() const { return m_triangles; }
    int triangleCount() const { return int(m_triangles.size() / 3); }

    // The physics side, built on first use (main thread only).
    detail::MeshShapeData* shapeData() const;

private:
    std::vector<Vector3> m_vertices;
    std::vector<int> m_triangles;
    mutable std::unique_ptr<detail::MeshShapeData> m_shape;
};

} // namespace engine
