/*
 * Tells the component registry which JSON fields each physics component accepts and which member
 * each one fills. Most fields are plain member pointers; a mesh is instead parsed and checked
 * while its template is compiled, then handed to the instances as a shared pointer. Bad mesh data
 * is reported through the compile context, with the file and key at hand.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {

// Adds the fields common to the collider types. The builder is taken by reference so the caller
// can go on adding its own fields to it; `template` is needed because b's type depends on C.
template <class C> void ColliderFields(ComponentTypeBuilder<C>& b) {
    b.template Field<bool>("isTrigger", &C::isTrigger)
        .template Field<float>("friction", &C::friction)
        .template Field<float>("bounciness", &C::bounciness);
}

// {"vertices": [[x, y, z], ...], "triangles": [i, j, k, ...]}, built once per template.
std::shared_ptr<const CollisionMesh> ReadCollisionMesh(const json& v, const CompileContext& c) {
    // An explicit null means no mesh, which leaves the collider with nothing to collide with.
    if (v.is_null()) return nullptr;
    // The keys are checked before the lookups below, since operator[] on a const json must not be
    // given a missing key. The code relies on Fail not returning.
    if (!v.is_object() || !v.contains("vertices") || !v.contains("triangles"))
        c.Fail("expected {\"vertices\": [[x, y, z], ...], \"triangles\": [...]}");
    const json& verts = v["vertices"];
    const json& tris = v["triangles"];
    if (!verts.is_array() || !tris.is_array()) c.Fail("\"vertices\" and \"triangles\" must be arrays");
    std::vector<Vector3> vertices;
    vertices.reserve(verts.size());
    // Each vertex gets its own key, so an error names the element: under the key "mesh" the fourth
    // vertex reports as "mesh.vertices[3]".
    for (size_t i = 0; i < verts.size(); ++i)
        vertices.push_back(ReadVector3(verts[i], {c.file, c.key + ".vertices[" + std::to_string(i) + "]"}));
    std::vector<int> triangles;
    triangles.reserve(tris.size());
    for (const json& t : tris) {
        // A number written as 1.0 is refused too, because JSON parsing stores it as a float.
        if (!t.is_number_integer()) c.Fail("\"triangles\" must hold vertex indices");
        triangles.push_back(t.get<int>());
    }
    try {
        return std::make_shared<const CollisionMesh>(std::move(vertices), std::move(triangles));
    } catch (const Error& e) {
        // Errors thrown while the mesh is built are reported again as compile errors of this
        // field.
        c.Fail(e.what());
    }
}

} // namespace

void RegisterPhysicsComponents() {
    auto& r = ComponentRegistry::Get();

    r.Add<Rigidbody>("Rigidbody")
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
        .Field("velocity", &Rigidbody::velocity)
        .Field("angularVelocity", &Rigidbody::angularVelocity)
        .Field("constraints", &Rigidbody::constraints)
        .Field("interpolation", &Rigidbody::interpolation);

    auto box = r.Add<BoxCollider>("BoxCollider");
    ColliderFields(box);
    box.Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);

    auto sphere = r.Add<SphereCollider>("SphereCollider");
    ColliderFields(sphere);
    sphere.Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);

    auto capsule = r.Add<CapsuleCollider>("CapsuleCollider");
    ColliderFields(capsule);
    capsule.Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);

    auto mesh = r.Add<MeshCollider>("MeshCollider");
    ColliderFields(mesh);
    // The outer lambda parses the JSON once; the function it returns runs for an instance and only
    // copies the shared pointer, so instances hold the same CollisionMesh.
    mesh.Custom("mesh",
                [](const json& v,
                   const CompileContext& c) -> std::function<void(MeshCollider&, const InstanceContext&)> {
                    auto shared = ReadCollisionMesh(v, c);
                    return [shared](MeshCollider& m, const InstanceContext&) { m.mesh = shared; };
                });

    r.Add<HingeJoint>("HingeJoint")
        .Field("connectedBody", &HingeJoint::connectedBody)
        .Field("anchor", &HingeJoint::anchor)
        .Field("axis", &HingeJoint::axis)
        .Field("useLimits", &HingeJoint::useLimits)
        .Field("minAngle", &HingeJoint::minAngle)
        .Field("maxAngle", &HingeJoint::maxAngle);
}

} // namespace engine
