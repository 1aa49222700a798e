// The physics components as template fields: copies share their mesh, bad meshes are clear errors.
#include "PhysicsFixture.h"
#include "engine/content/Template.h"
#include "engine/core/Error.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsComponents.h"

#include <gmock/gmock.h>

namespace physicstest {
namespace {

using engine::Vector3;

class PhysicsTemplateTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // Must come before Parse, which looks components up by their type names. It runs before
        // every test, so it has to bear repeated calls in one process.
        engine::RegisterPhysicsComponents();
    }
    static std::shared_ptr<engine::Template> Parse(const std::string& text) {
        // The text is parsed from memory; the path serves as a label and must show up in error
        // messages.
        return engine::Template::Parse(text, "Test/Ramp", "Test/Ramp.prefab.json");
    }
};

// Most values are chosen so that a field that is dropped shows up in the checks. The numbers 112
// and 1 must read back as FreezeRotation and Interpolate, and "@Pole" must resolve to the
// Rigidbody on the child of that name.
const char* kRamp = R"({
  "name": "Ramp",
  "components": [
    {"type": "Rigidbody", "isKinematic": true, "useGravity": false, "mass": 3, "drag": 0.5,
     "constraints": 112, "interpolation": 1, "velocity": [1, 2, 3]},
    {"type": "MeshCollider", "mesh": {"vertices": [[0,0,0],[4,0,0],[4,1,4]], "triangles": [0,2,1]}},
    {"type": "HingeJoint", "anchor": [0, 1, 0], "axis": [0, 0, 1], "connectedBody": "@Pole"}
  ],
  "children": [
    {"name": "Pole", "components": [
      {"type": "Rigidbody"},
      {"type": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.25, "height": 3, "direction": 2},
      {"type": "BoxCollider", "isTrigger": true, "size": [7, 2, 13], "friction": 0.1, "bounciness": 0.5},
      {"type": "SphereCollider", "radius": 2}
    ]}
  ]
})";

TEST_F(PhysicsTemplateTest, FieldsReachTheComponentsAndCopiesShareTheMesh) {
    auto t = Parse(kRamp);
    engine::GameObject* a = t->Instantiate();
    engine::GameObject* b = t->Instantiate();

    auto* rb = a->GetComponent<engine::Rigidbody>();
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_FALSE(rb->useGravity);
    EXPECT_EQ(rb->mass, 3);
    EXPECT_EQ(rb->drag, 0.5f);
    EXPECT_EQ(rb->constraints, engine::RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(rb->interpolation, engine::RigidbodyInterpolation::Interpolate);
    EXPECT_EQ(rb->velocity, (Vector3{1, 2, 3}));

    auto* meshA = a->GetComponent<engine::MeshCollider>();
    // Fatal, because the next line dereferences the mesh.
    ASSERT_TRUE(meshA->mesh);
    EXPECT_EQ(meshA->mesh->triangleCount(), 1);
    // Compares the handles, not the geometry: two equal meshes built separately would fail.
    EXPECT_EQ(meshA->mesh, b->GetComponent<engine::MeshCollider>()->mesh);

    engine::GameObject* pole = a->transform()->Find("Pole")->gameObject();
    // The reference must lead to the pole of this same copy, not to the one under the other copy.
    EXPECT_EQ(a->GetComponent<engine::HingeJoint>()->connectedBody.get(),
              pole->GetComponent<engine::Rigidbody>());
    auto* capsule = pole->GetComponent<engine::CapsuleCollider>();
    EXPECT_EQ(capsule->center, (Vector3{0, 1, 0}));
    EXPECT_EQ(capsule->radius, 0.25f);
    EXPECT_EQ(capsule->height, 3);
    EXPECT_EQ(capsule->direction, 2);
    auto* box = pole->GetComponent<engine::BoxCollider>();
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->size, (Vector3{7, 2, 13}));
    EXPECT_EQ(box->friction, 0.1f);
    EXPECT_EQ(box->bounciness, 0.5f);
    EXPECT_EQ(pole->GetComponent<engine::SphereCollider>()->radius, 2);

    // And the copies live in the physics world.
    Steps(1);
    EXPECT_TRUE(a->GetComponent<engine::HingeJoint>()->isConnected());
    // The ray comes down at x = 3.5, z = 1, inside the ramp's triangle. Its surface rises as z /
    // 4, so it lies at y = 0.25 there, 4.75 below the start and within the reach of 10.
    EXPECT_TRUE(engine::Physics::Raycast({3.5f, 5, 1}, Vector3::down(), 10, engine::Layers::Mask(0)));
}

TEST_F(PhysicsTemplateTest, BadMeshesNameTheFileAndTheField) {
    struct Bad {
        const char* mesh;
        // A fragment of the expected message, which leaves the rest of the wording free.
        const char* says;
    };
    // In turn: two indices where a triangle needs three, index 5 with a single vertex, a vertex
    // with two coordinates, and an array in place of the object.
    for (const Bad& bad :
         {Bad{R"({"vertices": [[0,0,0]], "triangles": [0, 0]})", "not a whole number of triangles"},
          Bad{R"({"vertices": [[0,0,0]], "triangles": [0, 0, 5]})", "index 5 is outside"},
          Bad{R"({"vertices": [[0,0]], "triangles": []})", "vertices[0]"},
          Bad{R"([1, 2, 3])", "expected {"}}) {
        std::string text =
            std::string(R"({"name": "Bad", "components": [{"type": "MeshCollider", "mesh": )") + bad.mesh +
            "}]}";
        try {
            Parse(text);
            // Not fatal, so the remaining cases still run when one bad mesh is accepted.
            ADD_FAILURE() << "accepted " << bad.mesh;
        } catch (const engine::Error& e) {
            // The message has to lead an author to the spot: the file, the field, then the reason.
            EXPECT_THAT(e.what(), ::testing::HasSubstr("Test/Ramp.prefab.json"));
            EXPECT_THAT(e.what(), ::testing::HasSubstr("mesh"));
            EXPECT_THAT(e.what(), ::testing::HasSubstr(bad.says));
        }
    }
}

} // namespace
} // namespace physicstest
