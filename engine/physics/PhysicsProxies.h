#pragma once
// Internal to engine/physics: the Bullet side of each collider, body and joint. Includes Bullet.
#include "engine/core/Ref.h"
#include "engine/math/Matrix4x4.h"
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {
class HingeJoint;
class Rigidbody;
class Transform;
} // namespace engine

namespace engine::detail {

struct BodyProxy;
struct JointProxy;

// A btCollisionObject's user index says what its user pointer is.
enum OwnerKind : int { kOwnerNone = 0, kOwnerCollider = 1, kOwnerBody = 2 };

// The triangle search tree of one CollisionMesh, shared by every collider using it.
struct MeshShapeData {
    btTriangleIndexVertexArray triangles;
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

struct ColliderProxy {
    Collider* collider = nullptr;
    size_t slot = 0;           // index in PhysicsWorld's collider list
    uint64_t serial = 0;       // creation order, shared with the bodies'
    bool placed = false;       // attachment resolved and in the world (or nothing to collide)
    BodyProxy* body = nullptr; // the Rigidbody it moves with; null: static
    bool trigger = false;
    int layer = 0;
    ColliderGeometry geometry;
    Vector3 scale{1, 1, 1};
    std::unique_ptr<btCollisionShape> shape; // null: nothing to collide with (an empty mesh)
    // Its own collision object: static colliders and triggers. Solid colliders of a body are
    // children of the body's compound shape instead.
    std::unique_ptr<btCollisionObject> object;
    bool inWorld = false;
    bool refresh = false;                           // re-insert into the broadphase (layer or shape changed)
    btTransform local = btTransform::getIdentity(); // pose in the body's frame, when attached
    Matrix4x4 seenMatrix;                           // the transform's matrix when last synced
    uint32_t seenVersion = 0;                       // and its matrix version
    bool seen = false;

    // Which body it belongs to is worked out again only when its ancestors or the bodies change.
    static constexpr int kChainDepth = 8;
    const Transform* chain[kChainDepth] = {};
    int chainLength = -1; // -1: nothing cached (or deeper than kChainDepth)
    unsigned long chainBodies = 0;
    BodyProxy* chainBody = nullptr;
    // The local poses between it and its body's object, to see when its place on the body changes.
    static constexpr int kPlaceFloats = 40;
    float place[kPlaceFloats] = {};
    int placeLength = -1;

    bool compoundChild() const { return body && !trigger; }
    bool standalone() const { return !compoundChild(); }
};

struct BodyProxy {
    Rigidbody* rb = nullptr;
    size_t slot = 0;
    uint64_t serial = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;  // while the body has no solid collider
    std::vector<ColliderProxy*> children; // solid colliders, in compound child order
    std::vector<ColliderProxy*> triggers; // trigger colliders riding on the body
    bool typeKnown = false;
    bool kinematic = false; // as applied to Bullet
    bool inWorld = false;
    bool refresh = false;
    bool compoundDirty = true;
    bool massDirty = true;
    uint32_t layerMask = 0; // union of the solid children's layers
    float appliedMass = -1;
    Matrix4x4 seenMatrix;
    bool seen = false;
    bool movedThisSync = false;
    // A kinematic body left where it is goes to sleep with its triggers, so pairs of resting
    // props stop being tested; moving it (or anything entering the world) wakes it.
    int stillSyncs = 0;
    bool asleep = false;
    btTransform previousPose = btTransform::getIdentity(); // before the last step (interpolation)
    btVector3 preStepVelocity{0, 0, 0};
    Vector3 readVelocity, readAngularVelocity; // what the component was last told
};

struct JointProxy {
    HingeJoint* joint = nullptr;
    size_t slot = 0;
    std::unique_ptr<btHingeConstraint> constraint;
    BodyProxy* a = nullptr;
    BodyProxy* b = nullptr; // null: held to the world
    // The connected side's frame, fixed when the current connected body was first joined.
    Ref<Rigidbody> configuredFor;
    bool configured = false;
    bool configuredToWorld = false;
    btVector3 pivotB{0, 0, 0}, axisB{1, 0, 0};
    Vector3 anchorSeen, axisSeen;
    bool limitsSeen = false;
    float minSeen = 0, maxSeen = 0;
    bool warned = false;
};

} // namespace engine::detail
