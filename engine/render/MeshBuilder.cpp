/*
 * Builds flat-shaded meshes face by face. Each shape method works out corner points and hands them
 * to Emit, which transforms them, finds the face normal, settles the winding and appends vertices
 * and triangles. Faces share no vertices, so each keeps one normal and one colour. The transform
 * and colour are builder state read by Emit, so they must be set before the shape is added. Build
 * then copies the result into a Mesh.
 */
#include "engine/render/MeshBuilder.h"

#include "engine/core/DataLimits.h"
#include "engine/core/Error.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "engine/math/Mathf.h"

namespace engine {

namespace {
constexpr float kTau = 6.28318530718f;

Vector3 FaceNormal(const Vector3* w, int count) {
    Vector3 n;
    if (count == 3) {
        n = Vector3::Cross(w[1] - w[0], w[2] - w[0]);
    } else if (count == 4) {
        // Diagonals: robust when one edge collapses (a quad touching a cone's tip).
        n = Vector3::Cross(w[2] - w[0], w[3] - w[1]);
    } else {
        // Larger polygons sum the cross products of neighbouring corners around their average
        // point, so no single short edge or straight corner decides the normal.
        Vector3 c;
        for (int i = 0; i < count; ++i) c += w[i];
        c = c / float(count);
        for (int i = 0; i < count; ++i) n += Vector3::Cross(w[i] - c, w[(i + 1) % count] - c);
    }
    Vector3 u = n.normalized();
    // A face without area has no direction, so it gets up instead of a zero normal.
    return u.sqrMagnitude() > 0 ? u : Vector3::up();
}
} // namespace

void MeshBuilder::SetTransform(const Matrix4x4& t) {
    m_transform = t;
    // A negative determinant means the transform flips handedness, as a scale of (-1, 1, 1) does
    // with -1, and so turns clockwise faces anticlockwise.
    m_mirrored = t.determinant3x3() < 0;
    // The comparison is exact; only a true identity lets Emit skip transforming points.
    m_identity = true;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (t.m[c][r] != (c == r ? 1.f : 0.f)) m_identity = false;
}

void MeshBuilder::SetPaintMask(float mask) { m_color.a = uint8_t(std::lround(std::clamp(mask, 0.f, 1.f) * 255.f)); }

// Every shape ends up here. Points must run around the face's edge in order. Without a centre, the
// caller's winding decides which side is the front; with one, the winding is worked out and the
// caller's order may go either way.
void MeshBuilder::Emit(const Vector3* points, const Vector2* uvs, int count, const Vector3* centre) {
    std::array<Vector3, 64> w{};
    std::array<Vector2, 64> uv{};
    count = std::min(count, 64);
    for (int i = 0; i < count; ++i) {
        w[size_t(i)] = m_identity ? points[i] : P(points[i]);
        uv[size_t(i)] = uvs ? uvs[i] : Vector2{};
    }
    // Taken from the transformed points, so uneven scaling needs no separate normal matrix.
    Vector3 n = FaceNormal(w.data(), count);
    bool reverse = m_mirrored;
    if (centre) {
        // Convex primitives: the face must look away from the shape's centre, whatever the
        // transform did to the winding.
        Vector3 c;
        for (int i = 0; i < count; ++i) c += w[size_t(i)];
        Vector3 hint = c / float(count) - (m_identity ? *centre : P(*centre));
        // The line from the shape's centre to the face's middle points outwards, so a normal
        // against it means the winding is inside out. This replaces the mirror test, because the
        // points already include any mirroring.
        reverse = Vector3::Dot(n, hint) < 0;
    }
    if (reverse) {
        // Points and uvs turn together so each corner keeps its texture coordinate, and the normal
        // is negated to match the new winding.
        std::reverse(w.begin(), w.begin() + count);
        std::reverse(uv.begin(), uv.begin() + count);
        n = -n;
    }
    // Meshes come from template numbers: a plane of a million cells must fail, not take the memory.
    if (m_vertices.size() + size_t(count) > limits::MAX_MESH_VERTICES)
        throw Error("a procedural mesh has more than " + std::to_string(limits::MAX_MESH_VERTICES) + " vertices");
    // Read before the vertices are appended, since the face's indices count from its first vertex.
    uint32_t base = uint32_t(m_vertices.size());
    for (int i = 0; i < count; ++i) m_vertices.push_back({w[size_t(i)], n, m_color, uv[size_t(i)]});
    // A fan from the first corner: five points give 0-1-2, 0-2-3 and 0-3-4. This covers the face
    // properly when it is convex.
    for (int i = 1; i + 1 < count; ++i) {
        m_indices.push_back(base);
        m_indices.push_back(base + uint32_t(i));
        m_indices.push_back(base + uint32_t(i + 1));
    }
}

void MeshBuilder::AddTriangle(Vector3 a, Vector3 b, Vector3 c) {
    Vector3 p[3] = {a, b, c};
    Vector2 uv[3] = {{0, 0}, {0.5f, 1}, {1, 0}};
    Emit(p, uv, 3, nullptr);
}

void MeshBuilder::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    AddQuad(a, b, c, d, {0, 0}, {0, 1}, {1, 1}, {1, 0});
}

// Corners go around the edge, clockwise seen from the front, not in rows.
void MeshBuilder::AddQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 uvA, Vector2 uvB, Vector2 uvC,
                          Vector2 uvD) {
    Vector3 p[4] = {a, b, c, d};
    Vector2 uv[4] = {uvA, uvB, uvC, uvD};
    Emit(p, uv, 4, nullptr);
}

void MeshBuilder::AddPolygon(const std::vector<Vector3>& points) {
    // Fewer than three points add nothing.
    if (points.size() >= 3) Emit(points.data(), nullptr, int(points.size()), nullptr);
}

void MeshBuilder::AddBox(Vector3 size) {
    Vector3 h = size * 0.5f;
    const Vector3 centre{};
    struct Face {
        Vector3 n, u;
    };
    const Face faces[6] = {{{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
                           {{0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, -1}}};
    // Half the box's extent along an axis. The absolute value matters because some axes are
    // negative and would otherwise give a negative length. For size (2, 4, 6) the +x face sits at
    // x = 1 and reaches 2 along y and 3 along z.
    auto half = [&](Vector3 axis) { return std::fabs(Vector3::Dot(h, axis)); };
    for (const Face& f : faces) {
        Vector3 r = Vector3::Cross(f.n, f.u);
        Vector3 c = f.n * half(f.n);
        Vector3 ru = r * half(r), uu = f.u * half(f.u);
        Vector3 p[4] = {c - ru + uu, c + ru + uu, c + ru - uu, c - ru - uu};
        Vector2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        Emit(p, uv, 4, &centre);
    }
}

// Centred on the origin with its axis along y. Twelve segments give 12 side quads and two 12-point
// caps, 72 vertices in all, as caps and sides do not share any.
void MeshBuilder::AddCylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    float y0 = -height * 0.5f, y1 = height * 0.5f;
    const Vector3 centre{};
    std::vector<Vector3> top, bottom;
    for (int i = 0; i < segments; ++i) {
        // Angles start at +z and turn towards +x; with 4 segments, the second point lies at x =
        // radius.
        float a0 = kTau * float(i) / float(segments), a1 = kTau * float(i + 1) / float(segments);
        Vector3 p0{radius * std::sin(a0), 0, radius * std::cos(a0)}, p1{radius * std::sin(a1), 0, radius * std::cos(a1)};
        Vector3 q[4] = {{p0.x, y1, p0.z}, {p1.x, y1, p1.z}, {p1.x, y0, p1.z}, {p0.x, y0, p0.z}};
        Emit(q, nullptr, 4, &centre);
        top.push_back({p0.x, y1, p0.z});
        bottom.push_back({p0.x, y0, p0.z});
    }
    // Both rings run the same way round, so one of them has the wrong winding until Emit turns it
    // using the centre.
    Emit(top.data(), nullptr, int(top.size()), &centre);
    Emit(bottom.data(), nullptr, int(bottom.size()), &centre);
}

void MeshBuilder::AddCone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    float y0 = -height * 0.5f;
    // The centroid, not the box centre: a flat cone's sides must still face outwards.
    const Vector3 centre{0, y0 + height * 0.25f, 0};
    Vector3 apex{0, height * 0.5f, 0};
    std::vector<Vector3> base;
    for (int i = 0; i < segments; ++i) {
        float a0 = kTau * float(i) / float(segments), a1 = kTau * float(i + 1) / float(segments);
        Vector3 p0{radius * std::sin(a0), y0, radius * std::cos(a0)}, p1{radius * std::sin(a1), y0, radius * std::cos(a1)};
        Vector3 t[3] = {apex, p0, p1};
        Emit(t, nullptr, 3, &centre);
        base.push_back(p0);
    }
    Emit(base.data(), nullptr, int(base.size()), &centre);
}

void MeshBuilder::AddOctahedron(Vector3 size) {
    Vector3 h = size * 0.5f;
    const Vector3 centre{};
    Vector3 px{h.x, 0, 0}, nx{-h.x, 0, 0}, py{0, h.y, 0}, ny{0, -h.y, 0}, pz{0, 0, h.z}, nz{0, 0, -h.z};
    const Vector3 ring[4] = {px, pz, nx, nz};
    // Each of the four ring edges makes one face with the top point and one with the bottom, eight
    // in all. The two use the same edge order, and Emit corrects whichever comes out inverted.
    for (int i = 0; i < 4; ++i) {
        Vector3 a = ring[i], b = ring[(i + 1) % 4];
        Vector3 up[3] = {py, a, b}, down[3] = {ny, a, b};
        Emit(up, nullptr, 3, &centre);
        Emit(down, nullptr, 3, &centre);
    }
}

// Lies flat at y = 0 facing up, with columns along x and rows along z. Each cell has its own four
// vertices, so 100 by 100 cells cost 40,000.
void MeshBuilder::AddPlane(Vector2 size, int columns, int rows, const Color* checker) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    Color32 base = m_color;
    Color32 alt = checker ? Color32::From(*checker) : base;
    // The second colour keeps the current paint mask, so the checker changes only the visible
    // colour.
    alt.a = base.a;
    float x0 = -size.x * 0.5f, z0 = -size.y * 0.5f;
    float dx = size.x / float(columns), dz = size.y / float(rows);
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) {
            // Emit reads m_color, so the cell's colour is set just before its quad. Cell (0, 0)
            // takes the base, and its neighbours (1, 0) and (0, 1) the other.
            m_color = ((i + j) % 2 == 1) ? alt : base;
            float xa = x0 + dx * float(i), xb = xa + dx, za = z0 + dz * float(j), zb = za + dz;
            float u0 = float(i) / float(columns), u1 = float(i + 1) / float(columns);
            float v0 = float(j) / float(rows), v1 = float(j + 1) / float(rows);
            AddQuad({xa, 0, za}, {xa, 0, zb}, {xb, 0, zb}, {xb, 0, za}, {u0, v0}, {u0, v1}, {u1, v1}, {u1, v0});
        }
    // Puts the caller's colour back for whatever is added next.
    m_color = base;
}

void MeshBuilder::AddSphere(float radius, int subdivisions) {
    // Each step multiplies the 20 starting faces by four, so the cap of 5 means at most 20,480
    // faces and 61,440 vertices.
    subdivisions = std::clamp(subdivisions, 0, 5);
    // The golden ratio, which places the 12 corners of a regular icosahedron.
    const float t = (1.f + std::sqrt(5.f)) * 0.5f;
    std::vector<Vector3> pts = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    for (auto& p : pts) p = p.normalized();
    std::vector<std::array<int, 3>> faces = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                             {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                             {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                             {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (int s = 0; s < subdivisions; ++s) {
        // Remembers the midpoint of each edge for this pass, so the two triangles along an edge
        // use one point: the first pass goes from 12 points to 42.
        std::map<std::pair<int, int>, int> mid;
        auto middle = [&](int a, int b) {
            // Sorted, so the edge 5-9 and the edge 9-5 find the same entry.
            auto key = std::minmax(a, b);
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            // Normalizing pushes the midpoint out to the unit sphere; without it the faces would
            // only be split and stay flat.
            pts.push_back(((pts[size_t(a)] + pts[size_t(b)]) * 0.5f).normalized());
            return mid[key] = int(pts.size()) - 1;
        };
        std::vector<std::array<int, 3>> next;
        for (auto& f : faces) {
            int ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
            // Three corner triangles and the middle one replace the old face.
            next.push_back({f[0], ab, ca});
            next.push_back({f[1], bc, ab});
            next.push_back({f[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        faces = std::move(next);
    }
    const Vector3 centre{};
    for (auto& f : faces) {
        // The radius is applied only here, because the subdivision relies on unit-length points.
        Vector3 tri[3] = {pts[size_t(f[0])] * radius, pts[size_t(f[1])] * radius, pts[size_t(f[2])] * radius};
        Emit(tri, nullptr, 3, &centre);
    }
}

// Adds another mesh's triangles under this builder's transform. Normals are computed again per
// triangle and shared vertices are split, so smooth shading in the source becomes flat. Indices
// must be valid for the source's vertices.
void MeshBuilder::Append(const Mesh& mesh) {
    Color32 keep = m_color;
    const auto& v = mesh.vertices();
    const auto& idx = mesh.indices();
    // Leftover indices that do not make a full triangle are ignored: seven give two triangles.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) {
        const MeshVertex& a = v[idx[i]];
        const MeshVertex& b = v[idx[i + 1]];
        const MeshVertex& c = v[idx[i + 2]];
        Vector3 p[3] = {a.position, b.position, c.position};
        Vector2 uv[3] = {a.uv, b.uv, c.uv};
        // The first corner's colour, paint mask included, fills the whole triangle.
        m_color = a.color;
        Emit(p, uv, 3, nullptr);
    }
    m_color = keep;
}

// The builder keeps its geometry and can go on growing; the Mesh constructor computes the bounds.
Mesh MeshBuilder::Build() const { return Mesh(m_vertices, m_indices); }

Mesh MeshBuilder::Box(Vector3 size, Color color) {
    MeshBuilder b;
    // The colour comes before the shape, as Emit stamps it on vertices while adding them. The
    // other one-shape helpers keep this order too.
    b.SetColor(color);
    b.AddBox(size);
    return b.Build();
}
Mesh MeshBuilder::Cylinder(float radius, float height, int segments, Color color) {
    MeshBuilder b;
    b.SetColor(color);
    b.AddCylinder(radius, height, segments);
    return b.Build();
}
Mesh MeshBuilder::Cone(float radius, float height, int segments, Color color) {
    MeshBuilder b;
    b.SetColor(color);
    b.AddCone(radius, height, segments);
    return b.Build();
}
Mesh MeshBuilder::Octahedron(Vector3 size, Color color) {
    MeshBuilder b;
    b.SetColor(color);
    b.AddOctahedron(size);
    return b.Build();
}
Mesh MeshBuilder::Plane(Vector2 size, int columns, int rows, Color color) {
    MeshBuilder b;
    b.SetColor(color);
    // No checker colour is passed, so all cells share the one colour.
    b.AddPlane(size, columns, rows);
    return b.Build();
}
Mesh MeshBuilder::Sphere(float radius, int subdivisions, Color color) {
    MeshBuilder b;
    b.SetColor(color);
    b.AddSphere(radius, subdivisions);
    return b.Build();
}

} // namespace engine
