#include "engine/math/Quaternion.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/StripBuilder.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace engine;

namespace {

// Every triangle's winding must agree with its stored normal (cross(b - a, c - a) points the
// same way), normals are unit length, and for convex shapes they face away from the centre.
void ExpectWellFormed(const Mesh& m, bool convex, Vector3 centre = {}) {
    const auto& v = m.vertices();
    const auto& idx = m.indices();
    ASSERT_EQ(idx.size() % 3, 0u);
    for (size_t i = 0; i < idx.size(); i += 3) {
        ASSERT_LT(idx[i + 2], v.size());
        const MeshVertex &a = v[idx[i]], &b = v[idx[i + 1]], &c = v[idx[i + 2]];
        Vector3 n = a.normal;
        EXPECT_NEAR(n.magnitude(), 1.f, 1e-4f);
        // Flat shading: one normal per face.
        EXPECT_EQ(a.normal, b.normal);
        EXPECT_EQ(a.normal, c.normal);
        Vector3 w = Vector3::Cross(b.position - a.position, c.position - a.position);
        if (w.magnitude() > 1e-6f) {
            EXPECT_GT(Vector3::Dot(w.normalized(), n), 0.99f) << "triangle " << i / 3;
        }
        if (convex) {
            Vector3 centroid = (a.position + b.position + c.position) / 3.f;
            EXPECT_GT(Vector3::Dot(centroid - centre, n), 0.f) << "triangle " << i / 3 << " faces inwards";
        }
    }
}

} // namespace

TEST(MeshBuilder, PrimitivesHaveExpectedCountsNormalsAndBounds) {
    struct Case {
        std::string name;
        std::function<Mesh()> build;
        size_t indices;
        Vector3 extents;
    };
    const Case cases[] = {
        {"box", [] { return MeshBuilder::Box({2, 4, 6}); }, 36, {1, 2, 3}},
        {"cylinder", [] { return MeshBuilder::Cylinder(1, 2, 8); }, 12 * 8 - 12, {1, 1, 1}},
        {"cone", [] { return MeshBuilder::Cone(1, 3, 6); }, 6 * 6 - 6, {std::sin(2 * 3.14159265f / 6 * 2), 1.5f, 1}},
        {"flat cone", [] { return MeshBuilder::Cone(4, 0.5f, 12); }, 6 * 12 - 6, {4, 0.25f, 4}},
        {"octahedron", [] { return MeshBuilder::Octahedron({2, 2, 4}); }, 24, {1, 1, 2}},
        {"sphere", [] { return MeshBuilder::Sphere(2, 1); }, 60 * 4, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m = c.build();
        EXPECT_EQ(m.indices().size(), c.indices);
        ExpectWellFormed(m, true, {0, c.name.find("cone") != std::string::npos ? -c.extents.y * 0.5f : 0.f, 0});
        EXPECT_NEAR(m.bounds().extents.x, c.extents.x, 0.02f);
        EXPECT_NEAR(m.bounds().extents.y, c.extents.y, 0.02f);
        EXPECT_NEAR(m.bounds().extents.z, c.extents.z, 0.02f);
        EXPECT_NEAR(m.bounds().center.magnitude(), 0.f, 1e-4f);
    }
}

TEST(MeshBuilder, PlaneFacesUpAndCheckersAlternate) {
    MeshBuilder b;
    b.SetColor(Color::white());
    Color black = Color::black();
    b.AddPlane({4, 2}, 4, 2, &black);
    Mesh m = b.Build();
    EXPECT_EQ(m.indices().size(), 4u * 2u * 6u);
    ExpectWellFormed(m, false);
    for (const MeshVertex& v : m.vertices()) EXPECT_EQ(v.normal, Vector3::up());
    // Cells (0,0) and (1,0) differ, (0,0) and (1,1) match.
    EXPECT_NE(m.vertices()[0].color, m.vertices()[4].color);
    EXPECT_EQ(m.vertices()[0].color, m.vertices()[4 * 5].color);
    EXPECT_EQ(m.bounds().extents, (Vector3{2, 0, 1}));
}

TEST(MeshBuilder, MirroringTransformKeepsFacesOutward) {
    // A part baked with negative scale must still be wound and lit from outside.
    for (Vector3 s : {Vector3{-1, 1, 1}, Vector3{-1, -1, 1}, Vector3{-2, -1, -1}}) {
        MeshBuilder b;
        b.SetTransform(Matrix4x4::TRS({3, 0, 0}, Quaternion::Euler(0, 30, 0), s));
        b.AddBox({1, 1, 1});
        b.AddQuad({-0.5f, 0.6f, -0.5f}, {-0.5f, 0.6f, 0.5f}, {0.5f, 0.6f, 0.5f}, {0.5f, 0.6f, -0.5f});
        Mesh m = b.Build();
        Mesh box;
        box.vertices().assign(m.vertices().begin(), m.vertices().begin() + 24);
        box.indices().assign(m.indices().begin(), m.indices().begin() + 36);
        ExpectWellFormed(box, true, {3, 0, 0});
        ExpectWellFormed(m, false);
        // The quad's front is the image of its original front (above it): below once y is flipped.
        Vector3 n = m.vertices().back().normal;
        EXPECT_NEAR(n.y, s.y < 0 ? -1.f : 1.f, 1e-4f);
    }
}

TEST(StripBuilder, SweepsProfileAlongPathWithMarkings) {
    std::vector<Vector3> path;
    for (int i = 0; i <= 10; ++i) path.push_back({0, 0, float(i) * 2});
    StripProfile profile;
    profile.points = {{-5, -0.5f}, {-4, 0}, {4, 0}, {5, -0.5f}};
    profile.colors = {Color(1, 0, 0), Color(0.3f, 0.3f, 0.3f), Color(1, 0, 0)};
    profile.altColors = {Color::white(), Color(0.3f, 0.3f, 0.3f), Color::white()};
    profile.altLength = 2;
    LaneMarking dashed;
    dashed.dashLength = 3;
    dashed.gapLength = 3;
    dashed.width = 0.2f;
    LaneMarking solid;
    solid.offset = 3.5f;

    MeshBuilder b;
    StripBuilder::Add(b, path, profile, {dashed, solid});
    Mesh m = b.Build();
    ExpectWellFormed(m, false);
    // 3 profile segments x 10 steps, then the dashes [0,3] [6,9] [12,15] [18,20] split at the
    // path points (2 + 2 + 2 + 1 pieces), then the solid line (10 pieces).
    size_t surfaceQuads = 30, dashQuads = 7, solidQuads = 10;
    EXPECT_EQ(m.indices().size(), (surfaceQuads + dashQuads + solidQuads) * 6);
    // Road surface faces up; the left kerb leans left.
    const MeshVertex& kerb = m.vertices()[0];
    EXPECT_LT(kerb.normal.x, -0.3f);
    EXPECT_GT(kerb.normal.y, 0.5f);
    const MeshVertex& road = m.vertices()[10 * 4];
    EXPECT_EQ(road.normal, Vector3::up());
    // Kerb stripes alternate every 2 units: steps 0 and 1 differ.
    EXPECT_NE(m.vertices()[0].color, m.vertices()[4].color);
    // Markings sit above the surface.
    const MeshVertex& mark = m.vertices()[surfaceQuads * 4];
    EXPECT_NEAR(mark.position.y, 0.02f, 1e-4f);
    EXPECT_NEAR(mark.position.x, -0.1f, 1e-4f);
    EXPECT_NEAR(m.bounds().extents.x, 5, 1e-4f);
}

TEST(StripBuilder, FollowsACurvedBezierPath) {
    // A quarter turn to the right: the strip's right edge is the inner one.
    std::vector<Vector3> cp = {{0, 0, 0}, {0, 0, 11}, {9, 0, 20}, {20, 0, 20}};
    std::vector<Vector3> path = StripBuilder::SampleBezier(cp, 16);
    ASSERT_EQ(path.size(), 17u);
    EXPECT_EQ(path.front(), cp.front());
    EXPECT_NEAR((path.back() - cp.back()).magnitude(), 0, 1e-4f);
    Mesh m = StripBuilder::Build(path, StripProfile::Flat(4));
    ExpectWellFormed(m, false);
    for (const MeshVertex& v : m.vertices()) EXPECT_GT(v.normal.y, 0.99f);
    // At the start the left edge is at x = -2, at the end the strip heads +x with its left at z = 22.
    EXPECT_NEAR(m.vertices()[0].position.x, -2, 1e-2f);
    EXPECT_NEAR(m.vertices()[m.vertices().size() - 3].position.z, 22, 1e-2f);
}
