#pragma once
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"

namespace engine {

// Builds flat-shaded low-poly meshes: every face gets its own vertices and its face normal, so
// the facets read clearly under one directional light. Shapes are added through the current
// transform and colour, which lets one mesh hold several parts (a car body of a few boxes is one
// draw). Front faces are clockwise seen from outside; a mirroring transform is compensated.
class MeshBuilder {
public:
    // Appends transformed by `transform` (mirroring flips the winding back).
    void SetTransform(const Matrix4x4& transform);
    void SetColor(Color c) { m_color = Color32::From(c); }
    // The car paint mask of the following faces (vertex alpha): 1 painted, 0 keeps its colour,
    // GLOW_MASK a lamp drawn in its own colour without lighting.
    void SetPaintMask(float mask);
    static constexpr float GLOW_MASK = 0.5f;

    // a, b, c clockwise seen from the front.
    void AddTriangle(Vector3 a, Vector3 b, Vector3 c);
    // a, b, c, d clockwise seen from the front (two triangles a-b-c, a-c-d, one normal).
    void AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d);
    void AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 uvA, Vector2 uvB, Vector2 uvC, Vector2 uvD);
    // A convex polygon given clockwise seen from the front, as a fan around its centre.
    void AddPolygon(const std::vector<Vector3>& points);

    // Unit-free primitives centred on the origin (cones and cylinders stand on y = -height/2).
    void AddBox(Vector3 size);
    void AddCylinder(float radius, float height, int segments);
    void AddCone(float radius, float height, int segments);
    void AddOctahedron(Vector3 size);
    // Facing +y, in the xz plane; cells alternate between the current colour and `checker` when
    // checkerColumns/Rows are above 0 (a finish band).
    void AddPlane(Vector2 size, int columns = 1, int rows = 1, const Color* checker = nullptr);
    // An icosphere: 20 * 4^subdivisions faces.
    void AddSphere(float radius, int subdivisions);

    // Copies another mesh's triangles in through the current transform (colours kept).
    void Append(const Mesh& mesh);

    Mesh Build() const;
    size_t vertexCount() const { return m_vertices.size(); }
    size_t indexCount() const { return m_indices.size(); }

    static Mesh Box(Vector3 size, Color color = Color::white());
    static Mesh Cylinder(float radius, float height, int segments = 12, Color color = Color::white());
    static Mesh Cone(float radius, float height, int segments = 12, Color color = Color::white());
    static Mesh Octahedron(Vector3 size, Color color = Color::white());
    static Mesh Plane(Vector2 size, int columns = 1, int rows = 1, Color color = Color::white());
    static Mesh Sphere(float radius, int subdivisions = 1, Color color = Color::white());

private:
    Vector3 P(Vector3 p) const { return m_transform.MultiplyPoint3x4(p); }
    void Emit(const Vector3* points, const Vector2* uvs, int count, const Vector3* normalHint);

    std::vector<MeshVertex> m_vertices;
    std::vector<uint32_t> m_indices;
    Matrix4x4 m_transform;
    bool m_mirrored = false;
    bool m_identity = true;
    Color32 m_color;
};

} // namespace engine
