/*
 * Validates triangle data at construction, then wraps it in a Bullet shape on first request and
 * keeps that shape for later calls. The shape refers to the mesh's own arrays, so they must not
 * change or move while it exists.
 */
#include "engine/physics/CollisionMesh.h"

#include "engine/core/Error.h"
#include "engine/physics/PhysicsProxies.h"

#include <string>

namespace engine {

static_assert(sizeof(Vector3) == 3 * sizeof(float), "Bullet reads the vertices in place");

CollisionMesh::CollisionMesh(std::vector<Vector3> vertices, std::vector<int> triangles)
    : m_vertices(std::move(vertices)), m_triangles(std::move(triangles)) {
    if (m_triangles.size() % 3 != 0)
        throw Error("CollisionMesh: " + std::to_string(m_triangles.size()) +
                    " indices is not a whole number of triangles");
    for (int i : m_triangles)
        if (i < 0 || size_t(i) >= m_vertices.size())
            throw Error("CollisionMesh: index " + std::to_string(i) + " is outside the " +
                        std::to_string(m_vertices.size()) + " vertices");
}

// Defined here because unique_ptr needs the complete MeshShapeData to delete it, and the header
// only declares the name.
CollisionMesh::~CollisionMesh() = default;

detail::MeshShapeData* CollisionMesh::shapeData() const {
    // A mesh without triangles never gets a shape, so callers receive null for it.
    if (!m_shape && triangleCount() > 0) {
        auto data = std::make_unique<detail::MeshShapeData>();
        btIndexedMesh mesh;
        mesh.m_numTriangles = triangleCount();
        mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_triangles.data());
        mesh.m_triangleIndexStride = 3 * sizeof(int);
        mesh.m_numVertices = int(m_vertices.size());
        mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(m_vertices.data());
        mesh.m_vertexStride = sizeof(Vector3);
        mesh.m_indexType = PHY_INTEGER;
        mesh.m_vertexType = PHY_FLOAT;
        data->triangles.addIndexedMesh(mesh, PHY_INTEGER);
        // The shape keeps a pointer to data->triangles; both sit in one heap object, so moving the
        // unique_ptr leaves that address unchanged.
        data->shape = std::make_unique<btBvhTriangleMeshShape>(&data->triangles, true);
        m_shape = std::move(data);
    }
    return m_shape.get();
}

} // namespace engine
