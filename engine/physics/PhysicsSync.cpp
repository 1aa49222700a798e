// PhysicsWorld, second half: how the components' state reaches Bullet. Sync() compares each
// body, collider and joint with what Bullet was last given and changes only what moved.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/CollisionMesh.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::detail {

namespace {

// Floor for half extents and radii: a flat or zero-scaled collider still gives Bullet a shape with
// some volume.
constexpr float kMinExtent = 1e-3f;

// Compares bytes, not values: 0 and -0 count as different, which costs one needless update but
// cannot miss a change.
bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) {
    return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

// Origins may differ by just under 1e-5 (1e-10 is that squared). The absolute value of the dot
// product is used because q and -q are the same rotation.
bool NearlySame(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < 1e-10f &&
           std::fabs(a.getRotation().dot(b.getRotation())) > 1 - 1e-7f;
}

// Keeps the order of what is left. An absent value is no error, so a trigger that had no shape,
// and so was not listed, can be erased too.
template <class T> void EraseValue(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

// Wraps into 0..31 (32 becomes 0), so shifting 1u by the layer is defined wherever a mask is
// built.
int LayerOf(const GameObject* go) {
    return go->layer() & 31;
}

} // namespace

// Finds the body a collider moves with, walking the ancestors through the cached chain instead of
// the body map when nothing changed. The cache holds while m_bodiesGeneration is the same and the
// chain still matches object by object up to the root.
BodyProxy* PhysicsWorld::BodyFor(ColliderProxy& c) {
    if (m_bodyByObject.empty()) return nullptr;
    const Transform* t = c.collider->transform();
    if (c.chainLength >= 0 && c.chainBodies == m_bodiesGeneration) {
        int i = 0;
        const Transform* a = t;
        for (; a && i < c.chainLength && a == c.chain[i]; a = a->parent(), ++i) {
        }
        // Both ends must be reached together: a chain that grew leaves `a` set, and one that
        // shrank leaves `i` short.
        if (!a && i == c.chainLength) return c.chainBody;
    }
    c.chainLength = 0;
    for (const Transform* a = t; a; a = a->parent()) {
        // Eight levels fit. With a ninth the length goes to -1, so the answer found below is used
        // once and looked up again next time.
        if (c.chainLength == ColliderProxy::kChainDepth) {
            c.chainLength = -1;
            break;
        }
        c.chain[c.chainLength++] = a;
    }
    c.chainBodies = m_bodiesGeneration;
    c.chainBody = FindBodyFor(c.collider->gameObject());
    return c.chainBody;
}

// Tells whether something between the collider and its body moved, by comparing local poses and
// scales rather than world matrices. The body's own motion therefore does not count. The new
// values are stored, so a change is reported once.
bool PhysicsWorld::PlaceChanged(ColliderProxy& c, const BodyProxy* body) {
    const Transform* stop = body->rb->transform();
    float now[ColliderProxy::kPlaceFloats];
    int n = 0;
    for (const Transform* t = c.collider->transform(); t != stop; t = t->parent()) {
        // Ten floats a level leave room for four levels in 40. A deeper chain is reported as
        // changed on each call, and SyncCollider's NearlySame test then drops the cases where the
        // place is really the same.
        if (!t || n + 10 > ColliderProxy::kPlaceFloats) {
            c.placeLength = -1;
            return true;
        }
        Vector3 p = t->localPosition(), s = t->localScale();
        Quaternion q = t->localRotation();
        float level[10] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
        std::memcpy(now + n, level, sizeof(level));
        n += 10;
    }
    bool changed = n != c.placeLength || std::memcmp(now, c.place, size_t(n) * sizeof(float)) != 0;
    std::memcpy(c.place, now, size_t(n) * sizeof(float));
    c.placeLength = n;
    return changed;
}

// Refreshes the broadphase bounds after a pose was set by hand. An object outside the world has no
// handle and gets its bounds when it is added.
void PhysicsWorld::UpdateAabb(btCollisionObject* o) {
    if (!o->getBroadphaseHandle()) return;
    // Bullet's step recomputes the bounds of active objects itself. Sleeping ones are left out
    // there, because the world is told not to update them all, so they still need it here.
    if (m_inStep && o->isActive()) return;
    m_world->updateSingleAabb(o);
}

// The nearest body wins, starting with the object itself: a wheel with its own Rigidbody under a
// car that has one belongs to the wheel's body.
BodyProxy* PhysicsWorld::FindBodyFor(const GameObject* go) const {
    if (m_bodyByObject.empty()) return nullptr;
    for (const Transform* t = go->transform(); t; t = t->parent()) {
        auto it = m_bodyByObject.find(t->gameObject());
        if (it != m_bodyByObject.end()) return it->second;
    }
    return nullptr;
}

// ---- Bullet objects ---------------------------------------------------------------------------

void PhysicsWorld::BuildShape(ColliderProxy& c) {
    // The old shape may still be pointed to by a compound or collision object until later in this
    // sync, so it is parked and freed at the end of Sync().
    if (c.shape) m_retiredShapes.push_back(std::move(c.shape));
    const ColliderGeometry& g = c.geometry;
    Vector3 a{std::fabs(c.scale.x), std::fabs(c.scale.y), std::fabs(c.scale.z)};
    std::unique_ptr<btCollisionShape> s;
    switch (g.kind) {
    case ColliderGeometry::Kind::Box: {
        // Bullet takes half extents. Size (2, 1, 0) at scale (1, 2, 1) gives (1, 1, 0.001), the
        // last one raised to the floor.
        btVector3 half(std::max(std::fabs(g.size.x) * a.x * 0.5f, kMinExtent),
                       std::max(std::fabs(g.size.y) * a.y * 0.5f, kMinExtent),
                       std::max(std::fabs(g.size.z) * a.z * 0.5f, kMinExtent));
        s = std::make_unique<btBoxShape>(half);
        break;
    }
    case ColliderGeometry::Kind::Sphere:
        // A sphere cannot be stretched, so the largest axis scale counts: radius 0.5 at scale (1,
        // 2, 3) becomes 1.5.
        s = std::make_unique<btSphereShape>(
            std::max(std::fabs(g.radius) * std::max({a.x, a.y, a.z}), kMinExtent));
        break;
    case ColliderGeometry::Kind::Capsule: {
        // The direction is used as an index and must be 0, 1 or 2 for x, y or z. The two other
        // axes are reached by wrapping modulo 3.
        int axis = g.direction;
        float along = a[axis], across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
        float r = std::max(std::fabs(g.radius) * across, kMinExtent);
        // Bullet wants the length of the middle part without the caps. Radius 0.5 and height 2
        // along y at scale (1, 2, 3): across is 3, r is 1.5, h is 4, so the cylinder is 1. A
        // height below 2r is raised to it, which leaves a sphere.
        float h = std::max(std::fabs(g.height) * along, 2 * r);
        float cylinder = h - 2 * r;
        if (axis == 0)
            s = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (axis == 2)
            s = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        else
            s = std::make_unique<btCapsuleShape>(r, cylinder);
        break;
    }
    case ColliderGeometry::Kind::Mesh:
        if (g.mesh && g.mesh->triangleCount() > 0) {
            // Signed scale: a mirrored road piece mirrors its triangles too.
            s = std::make_unique<btScaledBvhTriangleMeshShape>(g.mesh->shapeData()->shape.get(),
                                                               ToBt(c.scale));
        }
        break;
    }
    // Contacts and rays find the collider through this pointer. For a mesh it sits on the scaled
    // wrapper made for this collider, not on the tree it shares with others.
    if (s) s->setUserPointer(&c);
    c.shape = std::move(s);
}

// Puts a static collider or a trigger into the world. Without a shape there are no bounds to
// insert, so an empty mesh stays out.
void PhysicsWorld::InsertObject(ColliderProxy& c) {
    if (c.inWorld || !c.object || !c.shape) return;
    // PairFilter takes the place of Bullet's group and mask test, so which pairs are made is
    // decided by ShouldPair and not by these groups.
    int group = c.trigger
                    ? int(btBroadphaseProxy::SensorTrigger)
                    : int(c.body ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::StaticFilter);
    m_world->addCollisionObject(c.object.get(), group, int(btBroadphaseProxy::AllFilter));
    c.inWorld = true;
    // A sleeping kinematic body may now overlap the newcomer, and a pair of two sleepers is not
    // tested. UpdateSleep reads this flag at the end of the sync and wakes them.
    m_wakeAll = true;
}

void PhysicsWorld::RemoveObject(ColliderProxy& c) {
    if (!c.inWorld) return;
    m_world->removeCollisionObject(c.object.get());
    c.inWorld = false;
}

void PhysicsWorld::InsertBody(BodyProxy& b) {
    if (b.inWorld) return;
    int group = b.kinematic ? int(btBroadphaseProxy::KinematicFilter) : int(btBroadphaseProxy::DefaultFilter);
    m_world->addRigidBody(b.body.get(), group, int(btBroadphaseProxy::AllFilter));
    b.inWorld = true;
    m_wakeAll = true;
}

void PhysicsWorld::RemoveBody(BodyProxy& b) {
    if (!b.inWorld) return;
    m_world->removeRigidBody(b.body.get());
    b.inWorld = false;
}

// Undoes Attach and leaves the collider unplaced, with its shape and object kept. Pass rebuildNow
// when the shape is about to be destroyed. SyncCollider passes false, since BuildShape parks the
// old shape and FinishBody rebuilds the compound once for all changes.
void PhysicsWorld::Detach(ColliderProxy& c, bool rebuildNow) {
    if (BodyProxy* b = c.body) {
        if (c.trigger) {
            EraseValue(b->triggers, &c);
        } else if (std::find(b->children.begin(), b->children.end(), &c) != b->children.end()) {
            EraseValue(b->children, &c);
            b->compoundDirty = true;
            // The compound must stop pointing at this collider's shape before the shape goes.
            if (rebuildNow) RebuildCompound(b);
        }
    }
    RemoveObject(c);
    c.body = nullptr;
    c.placed = false;
}

void PhysicsWorld::Attach(ColliderProxy& c, BodyProxy* body, bool trigger) {
    c.body = body;
    c.trigger = trigger;
    // Set even without a shape, so an empty mesh is not taken for an unplaced collider and rebuilt
    // at each sync; a change of mesh shows up through HasGeometry.
    c.placed = true;
    if (!c.shape) return; // nothing to collide with yet (an empty mesh)
    // A solid collider of a body gets no object of its own. Its shape joins the compound when
    // FinishBody sees the dirty flag.
    if (c.compoundChild()) {
        body->children.push_back(&c);
        body->compoundDirty = true;
        return;
    }
    if (body) body->triggers.push_back(&c);
    if (!c.object) {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setUserPointer(&c);
        c.object->setUserIndex(kOwnerCollider);
    }
    // The material flag makes Bullet call CombineMaterials for this object's contacts; without it
    // on either side Bullet would multiply friction and restitution.
    int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    c.object->setCollisionFlags(flags);
    c.object->setCollisionShape(c.shape.get());
    // A pair is tested while either side is awake: a static object (solid or trigger) sleeps like
    // the ground and is still met by whatever moves into it; one on a body sleeps and wakes with it.
    c.object->forceActivationState(body && !body->asleep ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

// The immediate form, used when a child's shape is about to go. The body leaves the world while
// its shape is swapped, so the broadphase and cached pairs do not keep the old one. Mass is
// skipped for a kinematic body, whose mass must stay 0.
void PhysicsWorld::RebuildCompound(BodyProxy* b) {
    bool wasIn = b->inWorld;
    RemoveBody(*b);
    RebuildCompoundShape(*b);
    if (!b->kinematic) UpdateMass(*b);
    if (wasIn) InsertBody(*b);
}

// Builds a new compound from `children` in list order. ColliderOf and updateChildTransform use the
// same index for both, so the two must stay in step.
void PhysicsWorld::RebuildCompoundShape(BodyProxy& b) {
    auto compound = std::make_unique<btCompoundShape>();
    uint32_t mask = 0;
    for (ColliderProxy* c : b.children) {
        compound->addChildShape(c->local, c->shape.get());
        mask |= 1u << c->layer;
    }
    // The body is pointed at the new shape before the assignment below frees the old compound.
    // With no children it gets the empty shape.
    b.body->setCollisionShape(b.children.empty() ? static_cast<btCollisionShape*>(b.empty.get())
                                                 : compound.get());
    b.compound = std::move(compound);
    b.layerMask = mask;
    b.compoundDirty = false;
    // The inertia was worked out for the old set of children.
    b.massDirty = true;
}

// Applies isKinematic to Bullet, on the first sync and whenever the component's value differs from
// the applied one. The body is put back only if it was in the world; a new one is inserted later
// by FinishBody.
void PhysicsWorld::ApplyBodyType(BodyProxy& b) {
    bool kinematic = b.rb->isKinematic;
    bool wasIn = b.inWorld;
    RemoveBody(b); // Bullet sorts bodies into static and moving lists when they are added
    btRigidBody& body = *b.body;
    SetAsleep(b, false);
    b.kinematic = kinematic;
    b.typeKnown = true;
    if (kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.updateInertiaTensor(); // else the solver still turns it with the old world inertia
        int flags = body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT |
                    btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        // setMassProps with mass 0 has marked the body static. The flag is taken off again so that
        // Bullet treats it as a kinematic body that can move.
        body.setCollisionFlags(flags & ~btCollisionObject::CF_STATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
        // Start its computed velocity from rest rather than from the jump since its last pose.
        body.setInterpolationWorldTransform(body.getWorldTransform());
    } else {
        body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT) |
                               btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        UpdateMass(b);
        // Forced, because the plain setter does not leave DISABLE_DEACTIVATION, and the body could
        // then not fall asleep after having been kinematic.
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    if (wasIn) InsertBody(b);
}

void PhysicsWorld::UpdateMass(BodyProxy& b) {
    // Zero or negative mass would make Bullet treat the body as static, so it is raised to a tiny
    // positive value.
    float mass = std::max(b.rb->mass, 1e-7f);
    btVector3 inertia(0, 0, 0);
    // A single convex child gives its own inertia, without needing the compound. Several children,
    // or a mesh, use the compound's, provided it is up to date.
    if (b.children.size() == 1 && b.children[0]->shape->isConvex()) {
        b.children[0]->shape->calculateLocalInertia(mass, inertia);
    } else if (!b.children.empty() && b.compound && !b.compoundDirty) {
        b.compound->calculateLocalInertia(mass, inertia);
    } else {
        float r = 0.5f; // a body with only triggers still turns like a small ball
        // Solid ball inertia, 0.4·m·r²: mass 10 gives 1 on each axis. It also stands in while a
        // compound is dirty; RebuildCompoundShape sets massDirty again, so the figure is replaced
        // in FinishBody.
        inertia = btVector3(1, 1, 1) * (0.4f * mass * r * r);
    }
    b.body->setMassProps(mass, inertia);
    b.body->updateInertiaTensor();
    // The component's raw mass is stored, not the raised one. FinishBody compares it with
    // rb->mass, and a mass of 0 would otherwise look changed at each sync.
    b.appliedMass = b.rb->mass;
    b.massDirty = false;
}

// The world lets go of the constraint before it is freed. The configured frame in the proxy is
// kept, so a joint whose body comes back is made again with the same connected side.
void PhysicsWorld::RemoveConstraint(JointProxy& j) {
    if (j.constraint) {
        m_world->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    j.a = j.b = nullptr;
}

// Needed before a body is destroyed, since a Bullet constraint holds references to both of its
// bodies.
void PhysicsWorld::DropJointsOf(BodyProxy& b) {
    for (auto& j : m_joints)
        if (j->a == &b || j->b == &b) RemoveConstraint(*j);
}

// ---- sync -------------------------------------------------------------------------------------

void PhysicsWorld::Sync() {
    // Bullet asks the filter when a pair forms and then keeps the pair, so objects have to leave
    // the broadphase and come back for a changed matrix to count.
    if (m_filterDirty) {
        // The layer matrix changed: every pair is judged again.
        for (auto& c : m_colliders)
            c->refresh = true;
        for (auto& b : m_bodies)
            b->refresh = true;
        m_filterDirty = false;
    }
    // The order matters. Bodies get their poses and types first, then colliders find their body
    // and place. FinishBody builds the compounds from that, and FinishCollider puts triggers on
    // the final body poses. Joints need both bodies ready, and sleep comes last because the
    // earlier passes set movedThisSync and m_wakeAll.
    for (auto& b : m_bodies)
        SyncBody(*b);
    for (auto& c : m_colliders)
        SyncCollider(*c);
    for (auto& b : m_bodies)
        FinishBody(*b);
    // A static collider already in the world with nothing to redo has nothing to finish: most do.
    for (auto& c : m_colliders)
        if (c->body || c->refresh || !c->inWorld) FinishCollider(*c);
    for (auto& j : m_joints)
        SyncJoint(*j);
    for (auto& b : m_bodies)
        UpdateSleep(*b);
    m_wakeAll = false;
    // By now the compounds and objects point at their new shapes, so the old ones can be freed.
    m_retiredShapes.clear();
}

// Sets Bullet's state for a kinematic body and its triggers together, since a trigger left awake
// would keep its pairs tested. The count of still syncs restarts even when the state stays the
// same.
void PhysicsWorld::SetAsleep(BodyProxy& b, bool asleep) {
    b.stillSyncs = 0;
    if (b.asleep == asleep) return;
    b.asleep = asleep;
    const int state = asleep ? ISLAND_SLEEPING : DISABLE_DEACTIVATION;
    b.body->forceActivationState(state);
    for (ColliderProxy* t : b.triggers)
        if (t->object) t->object->forceActivationState(state);
}

void PhysicsWorld::UpdateSleep(BodyProxy& b) {
    constexpr int kStillSyncsBeforeSleep = 2;
    // A dynamic body has `asleep` false, so the call below returns early for it and Bullet's own
    // sleeping is not disturbed.
    if (!b.kinematic || !b.inWorld || b.movedThisSync || m_wakeAll) {
        SetAsleep(b, false);
        return;
    }
    // A body that moves in sync 1 counts 1 in sync 2 and 2 in sync 3, where it falls asleep.
    if (!b.asleep && ++b.stillSyncs >= kStillSyncsBeforeSleep) SetAsleep(b, true);
}

// Carries a changed transform to the body. PrepareBody, WriteBack and BeginFrame store the matrix
// they write in seenMatrix, so poses coming from physics are not taken for moves by game code.
void PhysicsWorld::SyncBody(BodyProxy& b) {
    Rigidbody& rb = *b.rb;
    if (!b.typeKnown || rb.isKinematic != b.kinematic) ApplyBodyType(b);
    b.movedThisSync = false;
    Transform* t = rb.transform();
    const Matrix4x4& m = t->localToWorldMatrix();
    if (b.seen && SameMatrix(m, b.seenMatrix)) return;
    // A kinematic body follows its transform (the step turns the move into a velocity); for a
    // dynamic body a transform changed by game code is a teleport.
    btTransform pose = MakePose(t->position(), t->rotation());
    btRigidBody& body = *b.body;
    body.setWorldTransform(pose);
    // A kinematic body keeps its old interpolation pose, from which Bullet works out the velocity
    // of the move. A dynamic body, or one placed for the first time, gets both poses alike, so the
    // jump gives no speed and is not blended.
    if (!b.kinematic || !b.seen) {
        body.setInterpolationWorldTransform(pose);
        b.previousPose = pose;
    }
    // A sleeping dynamic body would otherwise hang where it was put. Kinematic bodies are woken by
    // UpdateSleep through movedThisSync.
    if (!b.kinematic) body.activate(true);
    UpdateAabb(&body);
    b.seenMatrix = m;
    b.seen = true;
    b.movedThisSync = true;
}

// Brings one collider up to date by the cheapest way that fits: nothing, a new pose, a re-insert
// for a new layer, or a full detach, rebuild and attach. Bullet's world itself is mostly changed
// later, in FinishBody and FinishCollider.
void PhysicsWorld::SyncCollider(ColliderProxy& c) {
    Collider& col = *c.collider;
    GameObject* go = col.gameObject();
    Transform* t = go->transform();
    bool trigger = col.isTrigger;
    const uint32_t version = t->matrixVersion();
    // The same matrix version means nothing above it moved or was re-parented either, so with the
    // same bodies in the world its body and place stand: most colliders never move.
    if (c.placed && c.seen && version == c.seenVersion && c.chainLength >= 0 && c.chainBodies == m_bodiesGeneration &&
        trigger == c.trigger && LayerOf(go) == c.layer && col.HasGeometry(c.geometry))
        return;
    ColliderGeometry g = col.geometry();
    BodyProxy* body = BodyFor(c);
    const Matrix4x4& m = t->localToWorldMatrix();
    // The version may rise while the matrix comes out the same. Comparing matrices then saves
    // working out the world scale and the pose.
    bool moved = !c.seen || !SameMatrix(m, c.seenMatrix);
    Vector3 scale = moved ? t->lossyScale() : c.scale;
    // An unplaced collider is rebuilt even with equal geometry. That covers new ones and those
    // whose Rigidbody was removed.
    bool reshape = !c.placed || !(g == c.geometry) || !(scale == c.scale);
    bool replace = reshape || body != c.body || trigger != c.trigger;
    int layer = LayerOf(go);

    if (replace) {
        // Detach comes before BuildShape and Attach because it uses the old body and trigger
        // values to find the list the collider is in.
        Detach(c, false);
        if (reshape) {
            c.geometry = std::move(g);
            c.scale = scale;
            BuildShape(c);
        }
        c.layer = layer;
    } else if (layer != c.layer) {
        c.layer = layer;
        // A solid child has no broadphase entry of its own, so its body is re-inserted instead.
        if (c.compoundChild())
            c.body->refresh = true;
        else
            c.refresh = true;
    }
    c.seenMatrix = m;
    c.seenVersion = version;
    c.seen = true;

    // A static collider's pose is its transform's; an attached one keeps its place on the body,
    // which changes only when the objects between them move (the body's own object: never).
    bool placeChanged = false;
    if (!body)
        placeChanged = moved;
    else if (go != body->rb->gameObject())
        placeChanged = PlaceChanged(c, body);
    if (!replace && !placeChanged) return;

    const ColliderGeometry& cg = c.geometry;
    // A mesh has no centre offset; its vertices are placed from the object's origin.
    Vector3 origin = cg.kind == ColliderGeometry::Kind::Mesh ? t->position() : t->TransformPoint(cg.center);
    btTransform world = MakePose(origin, t->rotation());
    if (body) {
        Transform* bt = body->rb->transform();
        // Both poses are without scale, which is already in the shape. An unrotated body at (10,
        // 0, 0) and a collider at (10, 1, 0) give the local place (0, 1, 0).
        btTransform local = MakePose(bt->position(), bt->rotation()).inverse() * world;
        // The local pose comes from two world poses, so rounding shifts it slightly far from the
        // origin. Such noise must not wake the body or change its mass.
        if (!replace && NearlySame(local, c.local)) return;
        c.local = local;
        // Moves one child in place instead of rebuilding the compound. With a dirty compound this
        // is skipped, since the rebuild reads c.local anyway.
        if (!replace && !trigger && !body->compoundDirty) {
            auto it = std::find(body->children.begin(), body->children.end(), &c);
            if (it != body->children.end()) {
                body->compound->updateChildTransform(int(it - body->children.begin()), local, true);
                body->movedThisSync = true;
                UpdateAabb(body->body.get());
                body->massDirty = true;
            }
        }
    } else if (c.object) {
        c.object->setWorldTransform(world);
        if (c.inWorld) UpdateAabb(c.object.get());
    }
    if (replace) {
        Attach(c, body, trigger);
        // Attach may only now have created the object, after the pose was set above. A body's
        // trigger gets its pose in FinishCollider.
        if (!body && c.object) c.object->setWorldTransform(world);
    }
}

// Applies what the colliders changed, then makes sure the body is in the world. The mask is taken
// afresh because a child may have changed layer without the compound becoming dirty.
void PhysicsWorld::FinishBody(BodyProxy& b) {
    uint32_t mask = 0;
    for (ColliderProxy* c : b.children)
        mask |= 1u << c->layer;
    bool reinsert = b.refresh || b.compoundDirty || mask != b.layerMask;
    // Removed before the shape is replaced, so that InsertBody makes new pairs from the new shape
    // and layers. InsertBody does nothing for a body still inside.
    if (b.inWorld && reinsert) RemoveBody(b);
    if (b.compoundDirty) RebuildCompoundShape(b);
    b.layerMask = mask;
    // appliedMass starts at -1 and massDirty at true, so a new dynamic body gets its mass here at
    // the latest.
    if (!b.kinematic && (b.massDirty || b.rb->mass != b.appliedMass)) UpdateMass(b);
    InsertBody(b);
    b.refresh = false;
}

void PhysicsWorld::FinishCollider(ColliderProxy& c) {
    // Solid children are part of their body's compound and were finished with it.
    if (!c.standalone() || !c.object) return;
    if (c.body) {
        // Triggers ride on their body's physics pose, which a dynamic body changes every step.
        btTransform pose = c.body->body->getWorldTransform() * c.local;
        if (!(pose == c.object->getWorldTransform())) {
            c.object->setWorldTransform(pose);
            c.body->movedThisSync = true; // a resting body wakes when its trigger moves on it
            // With a refresh pending, the re-insert below computes the bounds anyway.
            if (c.inWorld && !c.refresh) UpdateAabb(c.object.get());
        }
    }
    if (c.refresh) RemoveObject(c);
    c.refresh = false;
    if (c.placed) InsertObject(c);
}

// Keeps the Bullet constraint in line with the component. It is left alone while bodies and
// settings are the same, removed while a body is lacking, and otherwise made anew.
void PhysicsWorld::SyncJoint(JointProxy& j) {
    HingeJoint& h = *j.joint;
    auto own = m_bodyByObject.find(h.gameObject());
    BodyProxy* a = own == m_bodyByObject.end() ? nullptr : own->second;
    if (!a) {
        // The warning is given once per registration, as this runs at each sync.
        if (!j.warned) {
            Log::Warning("HingeJoint on \"" + h.gameObject()->name() +
                         "\" needs a Rigidbody on the same object");
            j.warned = true;
        }
        RemoveConstraint(j);
        return;
    }
    Rigidbody* connected = h.connectedBody.get();
    BodyProxy* b = nullptr;
    if (connected) {
        b = connected->m_proxy;
        // A connected body that is not registered, or is the joint's own, gives no constraint.
        // This is not the same as having no connected body, which holds the joint to the world.
        if (!b || b == a) {
            RemoveConstraint(j);
            return;
        }
    }
    bool paramsSame = h.anchor == j.anchorSeen && h.axis == j.axisSeen && h.useLimits == j.limitsSeen &&
                      h.minAngle == j.minSeen && h.maxAngle == j.maxSeen;
    // New settings make the connected side's frame be taken again from the current poses. A
    // changed anchor thus starts from where the bodies are now, not from where they first met.
    if (!paramsSame) j.configured = false;
    // The frame is valid only for the partner it was taken with, so changing connectedBody, or
    // clearing it, takes a new one.
    bool configuredOk =
        j.configured && (connected ? j.configuredFor.get() == connected : j.configuredToWorld);
    if (j.constraint && j.a == a && j.b == b && configuredOk) return;

    RemoveConstraint(j);
    Transform* t = h.transform();
    // An axis of almost zero length has no direction, so the default is used.
    Vector3 axis = h.axis.sqrMagnitude() > 1e-12f ? h.axis.normalized() : Vector3::right();
    btVector3 pivotA = ToBt(Vector3::Scale(h.anchor, t->lossyScale()));
    btVector3 axisA = ToBt(axis);
    if (!configuredOk) {
        // The connected side's anchor is wherever the joint point is now, so joining never yanks.
        const btTransform& poseA = a->body->getWorldTransform();
        // The joint point in the world: a body at (0, 5, 0) with pivot (0, 1, 0) and no rotation
        // gives (0, 6, 0). Held to the world, that is pivotB itself; otherwise it is moved into
        // the other body's frame.
        btVector3 worldAnchor = poseA * pivotA;
        btVector3 worldAxis = poseA.getBasis() * axisA;
        if (b) {
            const btTransform& poseB = b->body->getWorldTransform();
            j.pivotB = poseB.inverse() * worldAnchor;
            // The transposed basis is the inverse rotation. A direction must not be shifted by the
            // origin, so the full inverse pose is not used.
            j.axisB = poseB.getBasis().transpose() * worldAxis;
            j.configuredFor = connected;
            j.configuredToWorld = false;
        } else {
            j.pivotB = worldAnchor;
            j.axisB = worldAxis;
            j.configuredFor.reset();
            j.configuredToWorld = true;
        }
        j.configured = true;
    }
    btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
    j.constraint = std::make_unique<btHingeConstraint>(*a->body, bodyB, pivotA, j.pivotB, axisA, j.axisB);
    if (h.useLimits) j.constraint->setLimit(h.minAngle * Mathf::Deg2Rad, h.maxAngle * Mathf::Deg2Rad);
    // True switches off collisions between the two joined bodies, which often overlap at the
    // hinge.
    m_world->addConstraint(j.constraint.get(), true);
    // A sleeping body would not react to the new constraint.
    a->body->activate(true);
    j.a = a;
    j.b = b;
    j.anchorSeen = h.anchor;
    j.axisSeen = h.axis;
    j.limitsSeen = h.useLimits;
    j.minSeen = h.minAngle;
    j.maxSeen = h.maxAngle;
}

} // namespace engine::detail
