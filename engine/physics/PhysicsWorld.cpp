/*
 * Owns the single Bullet world and runs it. Components register here and get a proxy, Sync()
 * carries their state into Bullet, and Step() prepares the bodies, steps once, writes poses and
 * velocities back and then delivers contacts. The proxies are shared by these stages, along with
 * the map from objects to bodies and the layer matrix; a change of bodies raises
 * m_bodiesGeneration and a change of the matrix sets m_filterDirty, and the next Sync() acts on
 * both. Raycast() syncs first, while BeginFrame() sets what interpolated bodies show before the
 * frame's steps.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/AllocationCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <LinearMath/btAlignedAllocator.h>
#include <cstdlib>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

namespace engine::detail {

namespace {

constexpr float kBounceThreshold = 2.0f; // m/s: slower impacts do not bounce, so bodies settle
// Speeds below which Bullet may let a dynamic body fall asleep, in m/s and rad/s.
constexpr float kSleepLinear = 0.2f, kSleepAngular = 0.2f;
constexpr float kMaxRayLength = 1e5f; // keeps the hit fraction precise to about a centimetre

// Null for shapes that BuildShape did not make, such as a body's compound or its empty shape.
ColliderProxy* ShapeOwner(const btCollisionShape* s) {
    return s ? static_cast<ColliderProxy*>(s->getUserPointer()) : nullptr;
}

// The shape is asked first because in a compound it names the very child touched. The object is
// the fallback, and it can name a collider only when it is a collider's own.
ColliderProxy* ProxyOfWrapper(const btCollisionObjectWrapper* w) {
    if (ColliderProxy* p = ShapeOwner(w->getCollisionShape())) return p;
    const btCollisionObject* o = w->getCollisionObject();
    return o->getUserIndex() == kOwnerCollider ? static_cast<ColliderProxy*>(o->getUserPointer()) : nullptr;
}

// Friction and bounciness of the two colliders are averaged (Bullet would multiply them).
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
    const ColliderProxy* p0 = ProxyOfWrapper(w0);
    const ColliderProxy* p1 = ProxyOfWrapper(w1);
    // A side without a known collider counts as friction 0.6 and bounciness 0. With 0.6 against
    // 0.2 the contact gets 0.4.
    float f0 = p0 ? p0->collider->friction : 0.6f, f1 = p1 ? p1->collider->friction : 0.6f;
    float b0 = p0 ? p0->collider->bounciness : 0.f, b1 = p1 ? p1->collider->bounciness : 0.f;
    cp.m_combinedFriction = std::max(0.f, (f0 + f1) * 0.5f);
    cp.m_combinedRestitution = std::clamp((b0 + b1) * 0.5f, 0.f, 1.f);
    return true;
}

// The solid colliders of one body may sit on objects of different layers; Bullet sees one compound,
// so the layer matrix is applied again per child pair here.
bool ChildLayersMeet(const btCollisionShape* s0, const btCollisionShape* s1) {
    const ColliderProxy* a = ShapeOwner(s0);
    const ColliderProxy* b = ShapeOwner(s1);
    // Without an owner on both sides there is no layer to judge, and the pair of objects has
    // already passed ShouldPair.
    if (!a || !b) return true;
    return PhysicsWorld::Get().LayersCollide(a->layer, b->layer);
}

// Bullet asks this when two bounds begin to overlap and then keeps the pair. What ShouldPair reads
// may therefore change only together with a re-insert, which the refresh flags bring about.
struct PairFilter : btOverlapFilterCallback {
    const PhysicsWorld* world = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world->ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                 static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const PhysicsWorld& w, uint32_t mask,
                bool triggers)
        : ClosestRayResultCallback(from, to), world(w), layerMask(mask), hitTriggers(triggers) {}

    // The coarse test, before shapes are looked at. A body passes if one of its solid colliders is
    // on a wanted layer, so addSingleResult has to check the one really hit.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kOwnerCollider) {
            auto* c = static_cast<const ColliderProxy*>(o->getUserPointer());
            if (c->trigger && !hitTriggers) return false;
            return (layerMask >> c->layer) & 1u;
        }
        if (o->getUserIndex() == kOwnerBody)
            return (static_cast<const BodyProxy*>(o->getUserPointer())->layerMask & layerMask) != 0;
        return false;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a convex child of a compound Bullet puts the child index here. ColliderOf ignores
        // the number for an object that is one collider's own.
        int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* c = world.ColliderOf(r.m_collisionObject, index);
        // Returning the old fraction leaves the closest hit as it was, so the ray goes on through
        // a child on an unwanted layer.
        if (!c || !((layerMask >> c->layer) & 1u)) return m_closestHitFraction;
        // Bullet reports a hit only if it is no farther than the closest so far, so the last one
        // kept is the closest.
        hit = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    const PhysicsWorld& world;
    uint32_t layerMask;
    bool hitTriggers;
    ColliderProxy* hit = nullptr;
};

// Per-step damping that matches a drag coefficient (v' = v / (1 + drag·dt)) under Bullet's
// v' = v·(1 − d)^dt.
float DampingFor(float drag, float dt) {
    // Drag 1 at dt 0.02: 1.02^-50 is about 0.37, so d is about 0.63. Bullet's 0.37^0.02 then gives
    // back 1/1.02 for the step. The negative exponent divides by dt, hence the guard.
    if (drag <= 0 || dt <= 0) return 0;
    return std::clamp(1.f - std::pow(1.f + drag * dt, -1.f / dt), 0.f, 1.f);
}

// Removes in constant time by swapping with the last element, whose slot is corrected. The order
// of the list changes, and `p` is destroyed by the pop.
template <class P> void SwapRemove(std::vector<std::unique_ptr<P>>& v, P* p) {
    size_t s = p->slot;
    if (s != v.size() - 1) {
        std::swap(v[s], v.back());
        v[s]->slot = s;
    }
    v.pop_back();
}

// Bullet's small blocks (tree nodes, pair and contact records) are kept for reuse when freed: the
// broadphase re-inserts moving leaves every few steps, and a steady step then takes nothing from
// the heap. Larger blocks go to malloc and back. Blocks are never returned, so the pool holds the
// peak of what was in use.
class BulletBlocks {
public:
    static void* Allocate(size_t size) {
        // Rounds up to whole grains: 20 bytes is class 2 (32 bytes), 512 is class 32, and 513
        // gives 33, which is past the classes and goes to malloc.
        const size_t cls = (size + kGrain - 1) / kGrain;
        if (cls < kClasses) {
            std::lock_guard<std::mutex> lock(Get().mutex);
            Block*& head = Get().free[cls];
            if (Block* f = head) {
                head = f->next;
                return reinterpret_cast<char*>(f) + kHeader;
            }
        }
        // Reached only when malloc is about to be called, so a block taken from the free list is
        // not counted.
        AllocationCounter::Note();
        const size_t bytes = cls < kClasses ? cls * kGrain : size;
        auto* raw = static_cast<char*>(std::malloc(kHeader + bytes));
        if (!raw) return nullptr;
        *reinterpret_cast<size_t*>(raw) = cls < kClasses ? cls : kClasses;
        return raw + kHeader;
    }
    static void Free(void* p) {
        if (!p) return;
        char* raw = static_cast<char*>(p) - kHeader;
        const size_t cls = *reinterpret_cast<size_t*>(raw);
        if (cls >= kClasses) {
            std::free(raw);
            return;
        }
        std::lock_guard<std::mutex> lock(Get().mutex);
        auto* f = reinterpret_cast<Block*>(raw);
        f->next = Get().free[cls];
        Get().free[cls] = f;
    }

private:
    static constexpr size_t kGrain = 16, kClasses = 33, kHeader = 16; // up to 512 bytes; keeps malloc's alignment
    struct Block {
        Block* next;
    };
    struct Pool {
        std::mutex mutex;
        Block* free[kClasses] = {};
    };
    static Pool& Get() {
        static Pool* pool = new Pool(); // never destroyed: Bullet frees during static destruction
        return *pool;
    }
};

} // namespace

// Made on first use and not destroyed, so components that go away during static destruction can
// still unregister.
PhysicsWorld& PhysicsWorld::Get() {
    static PhysicsWorld* world = new PhysicsWorld();
    return *world;
}

// The allocator hooks are set before the first Bullet object is made, since a block must be freed
// by the same pair of functions that allocated it. The world takes plain pointers to the four
// parts built before it, which the unique_ptr members keep alive.
PhysicsWorld::PhysicsWorld() {
    // Bullet allocates with malloc behind operator new's back; its allocations count as the game's.
    btAlignedAllocSetCustom(&BulletBlocks::Allocate, &BulletBlocks::Free);
    // Bullet's pools are filled in when made: its default 4096 contact manifolds and pair
    // algorithms hold ~4 MB for a race that meets a few dozen pairs at a time. Past a pool's end
    // Bullet allocates from the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    m_config = std::make_unique<btDefaultCollisionConfiguration>(pools);
    m_dispatcher = std::make_unique<btCollisionDispatcher>(m_config.get());
    m_broadphase = std::make_unique<btDbvtBroadphase>();
    // Moving leaves are stretched a step ahead along their motion, so a car at speed is not
    // re-inserted into the tree (and tested against it) on every step.
    m_broadphase->setVelocityPrediction(1);
    m_solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_world = std::make_unique<btDiscreteDynamicsWorld>(m_dispatcher.get(), m_broadphase.get(),
                                                        m_solver.get(), m_config.get());
    m_world->setGravity(btVector3(0, 0, 0)); // each body gets its own, so useGravity is per body
    m_world->setForceUpdateAllAabbs(false);  // static colliders' bounds change only when moved
    m_world->getSolverInfo().m_restitutionVelocityThreshold = kBounceThreshold;
    auto filter = std::make_unique<PairFilter>();
    filter->world = this;
    m_world->getPairCache()->setOverlapFilterCallback(filter.get());
    m_filter = std::move(filter);
    // These three callbacks are Bullet globals, not settings of this world.
    gContactAddedCallback = CombineMaterials;
    gCompoundChildShapePairCallback = ChildLayersMeet;
    gCompoundCompoundChildShapePairCallback = ChildLayersMeet;
    ResetSettings();
}

// ---- settings ---------------------------------------------------------------------------------

void PhysicsWorld::SetIgnoreLayers(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Warning("Physics: no layer " + std::to_string(a < 0 || a > 31 ? a : b));
        return;
    }
    uint32_t before = m_ignore[a];
    if (ignore) {
        m_ignore[a] |= 1u << b;
        m_ignore[b] |= 1u << a;
    } else {
        m_ignore[a] &= ~(1u << b);
        m_ignore[b] &= ~(1u << a);
    }
    // Because of the symmetry, comparing one row is enough. Setting what is already set costs no
    // re-insert.
    if (m_ignore[a] != before) m_filterDirty = true;
}

// Layers out of range wrap here instead of being reported: 32 is read as 0.
bool PhysicsWorld::LayersIgnored(int a, int b) const {
    return (m_ignore[a & 31] >> (b & 31)) & 1u;
}

// True if one layer of A and one of B do not ignore each other. With A on layers 1 and 2, B on 4,
// and 1 ignoring 4, layer 1 finds nothing but layer 2 does. An empty mask meets nothing, which is
// the case of a body without solid colliders.
bool PhysicsWorld::LayerMasksMeet(uint32_t maskA, uint32_t maskB) const {
    // rest & (rest - 1) clears the lowest set bit, and the loop ends at 0, for which __builtin_ctz
    // is undefined.
    for (uint32_t rest = maskA; rest; rest &= rest - 1) {
        int layer = __builtin_ctz(rest);
        if (maskB & ~m_ignore[layer]) return true;
    }
    return false;
}

void PhysicsWorld::ResetSettings() {
    m_gravity = {0, -9.81f, 0};
    std::memset(m_ignore, 0, sizeof(m_ignore));
    SetIgnoreLayers(Layers::PlayerNonCollide, Layers::Player, true);
    // Set by hand, because memset may have cleared pairs that SetIgnoreLayers does not see.
    m_filterDirty = true;
}

// ---- lookups ----------------------------------------------------------------------------------

ColliderProxy* PhysicsWorld::ColliderOf(const btCollisionObject* obj, int childIndex) const {
    switch (obj->getUserIndex()) {
    case kOwnerCollider:
        return static_cast<ColliderProxy*>(obj->getUserPointer());
    case kOwnerBody: {
        auto* b = static_cast<BodyProxy*>(obj->getUserPointer());
        if (childIndex >= 0 && size_t(childIndex) < b->children.size())
            return b->children[size_t(childIndex)];
        return b->children.size() == 1 ? b->children[0] : nullptr;
    }
    default:
        return nullptr;
    }
}

// Null means static, or an object with no owner of ours.
BodyProxy* PhysicsWorld::BodyOf(const btCollisionObject* obj) const {
    switch (obj->getUserIndex()) {
    case kOwnerCollider:
        return static_cast<ColliderProxy*>(obj->getUserPointer())->body;
    case kOwnerBody:
        return static_cast<BodyProxy*>(obj->getUserPointer());
    default:
        return nullptr;
    }
}

// Who may touch whom: at least one side moves with a body, never a body with itself, triggers with
// anything that passes the layer matrix, and solids only when one of them is dynamic (kinematic and
// static solids cannot push each other, so they are not even tested).
bool PhysicsWorld::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
    struct Side {
        const BodyProxy* body = nullptr;
        bool trigger = false;
        uint32_t layers = 0;
    };
    auto describe = [](const btCollisionObject* o, Side& s) {
        if (o->getUserIndex() == kOwnerCollider) {
            auto* c = static_cast<const ColliderProxy*>(o->getUserPointer());
            s.body = c->body;
            s.trigger = c->trigger;
            s.layers = 1u << c->layer;
            return true;
        }
        if (o->getUserIndex() == kOwnerBody) {
            auto* bp = static_cast<const BodyProxy*>(o->getUserPointer());
            s.body = bp;
            s.layers = bp->layerMask;
            return true;
        }
        return false;
    };
    Side sa, sb;
    if (!describe(a, sa) || !describe(b, sb)) return true;
    // Two static objects, triggers included, do not pair: a static trigger notices only what moves
    // with a body.
    if (!sa.body && !sb.body) return false;
    // Also keeps a body's own triggers from reporting its solid colliders.
    if (sa.body == sb.body) return false;
    bool dynamicA = sa.body && !sa.body->kinematic, dynamicB = sb.body && !sb.body->kinematic;
    // Triggers skip this rule, so a kinematic body can still set off a static trigger.
    if (!sa.trigger && !sb.trigger && !dynamicA && !dynamicB) return false;
    // The road surface is only there to carry what the physics moves: props, pickups and cars on
    // rails would only test their shapes against its triangles for nothing.
    auto staticRoad = [](const btCollisionObject* o, const Side& s) {
        return !s.body && !s.trigger && o->getUserIndex() == kOwnerCollider &&
               static_cast<const ColliderProxy*>(o->getUserPointer())->layer == Layers::Road;
    };
    // This holds for triggers too: one on a kinematic body does not pair with the road, while one
    // on a dynamic body may.
    if ((staticRoad(a, sa) && !dynamicB) || (staticRoad(b, sb) && !dynamicA)) return false;
    return LayerMasksMeet(sa.layers, sb.layers);
}

// ---- registration -----------------------------------------------------------------------------

void PhysicsWorld::Add(Collider* c) {
    if (c->m_proxy) return;
    auto p = std::make_unique<ColliderProxy>();
    p->collider = c;
    p->slot = m_colliders.size();
    c->m_proxy = p.get();
    m_colliders.push_back(std::move(p));
}

void PhysicsWorld::Remove(Collider* c) {
    ColliderProxy* p = c->m_proxy;
    if (!p) return;
    // The proxy owns the shape and dies below, so the compound must be rebuilt now. Contacts
    // forget the proxy for the same reason before it is freed.
    Detach(*p, true);
    m_contacts.Forget(p);
    c->m_proxy = nullptr;
    SwapRemove(m_colliders, p);
}

// Makes the Bullet body at the object's present pose but does not insert it. Type, mass and shape
// follow at the next sync, as typeKnown is still false.
void PhysicsWorld::Add(Rigidbody* rb) {
    if (rb->m_proxy) return;
    GameObject* go = rb->gameObject();
    if (m_bodyByObject.count(go)) {
        Log::Error("Physics: \"" + go->name() + "\" has two Rigidbody components; the second one is ignored");
        // The second component keeps a null m_proxy, so removing it later does nothing to the
        // first one's body.
        return;
    }
    auto p = std::make_unique<BodyProxy>();
    p->rb = rb;
    p->slot = m_bodies.size();
    p->empty = std::make_unique<btEmptyShape>();
    // No motion state is given, because poses are copied by hand in SyncBody and WriteBack. Mass
    // and inertia here are placeholders until UpdateMass.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, p->empty.get(), btVector3(0.1f, 0.1f, 0.1f));
    p->body = std::make_unique<btRigidBody>(info);
    p->body->setUserPointer(p.get());
    p->body->setUserIndex(kOwnerBody);
    // addRigidBody would otherwise set the world's gravity on the body, while PrepareBody sets it
    // according to useGravity.
    p->body->setFlags(p->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    p->body->setSleepingThresholds(kSleepLinear, kSleepAngular);
    btTransform pose = MakePose(go->transform()->position(), go->transform()->rotation());
    p->body->setWorldTransform(pose);
    p->body->setInterpolationWorldTransform(pose);
    p->previousPose = pose;
    m_bodyByObject[go] = p.get();
    // Makes cached ancestor chains invalid, so colliders at or below this object find the new
    // body.
    ++m_bodiesGeneration;
    rb->m_proxy = p.get();
    m_bodies.push_back(std::move(p));
}

// The joints go first because their constraints refer to the Bullet body, then the body leaves the
// world, and then the colliders let go of the proxy before it is freed.
void PhysicsWorld::Remove(Rigidbody* rb) {
    BodyProxy* p = rb->m_proxy;
    if (!p) return;
    DropJointsOf(*p);
    RemoveBody(*p);
    // Its colliders become static (or join a body further up) at the next sync.
    for (ColliderProxy* c : p->children) {
        c->body = nullptr;
        c->placed = false;
    }
    for (ColliderProxy* c : p->triggers) {
        RemoveObject(*c);
        // With `body` null and `placed` false, the next SyncCollider does not touch the freed
        // proxy when detaching, and attaches the collider afresh.
        c->body = nullptr;
        c->placed = false;
    }
    p->children.clear();
    p->triggers.clear();
    p->body->setCollisionShape(p->empty.get());
    auto it = m_bodyByObject.find(rb->gameObject());
    if (it != m_bodyByObject.end() && it->second == p) m_bodyByObject.erase(it);
    ++m_bodiesGeneration;
    rb->m_proxy = nullptr;
    SwapRemove(m_bodies, p);
}

// The constraint is made at the next Sync(), when both bodies have had a chance to register,
// whatever order the components were enabled in.
void PhysicsWorld::Add(HingeJoint* j) {
    if (j->m_proxy) return;
    auto p = std::make_unique<JointProxy>();
    p->joint = j;
    p->slot = m_joints.size();
    j->m_proxy = p.get();
    m_joints.push_back(std::move(p));
}

void PhysicsWorld::Remove(HingeJoint* j) {
    JointProxy* p = j->m_proxy;
    if (!p) return;
    RemoveConstraint(*p);
    j->m_proxy = nullptr;
    SwapRemove(m_joints, p);
}

// ---- stepping ---------------------------------------------------------------------------------

void PhysicsWorld::PrepareBody(BodyProxy& b, float dt) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (rb.m_movePosition || rb.m_moveRotation) {
        SetAsleep(b, false);
        const btTransform& current = body.getWorldTransform();
        // The half that was not asked for is taken from the body's current pose.
        Vector3 p = rb.m_movePosition ? *rb.m_movePosition : FromBt(current.getOrigin());
        Quaternion q = rb.m_moveRotation ? *rb.m_moveRotation : FromBt(current.getRotation());
        btTransform pose = MakePose(p, q);
        body.setWorldTransform(pose);
        // For a kinematic body the old interpolation pose stays, so that Bullet derives a velocity
        // from the move and can push what it meets.
        if (!b.kinematic) {
            body.setInterpolationWorldTransform(pose);
            body.activate(true);
        }
        Transform* t = rb.transform();
        t->SetPositionAndRotation(p, q);
        // The transform now agrees with the body. Storing its matrix keeps the next SyncBody from
        // treating this as a teleport.
        b.seenMatrix = t->localToWorldMatrix();
        b.seen = true;
        UpdateAabb(&body);
        // FinishCollider has already run for this step, so the triggers are moved along here;
        // otherwise they would be tested at the old place.
        for (ColliderProxy* c : b.triggers) {
            c->object->setWorldTransform(pose * c->local);
            if (c->inWorld) UpdateAabb(c->object.get());
        }
    }
    if (!b.kinematic) {
        body.setGravity(rb.useGravity ? ToBt(m_gravity) : btVector3(0, 0, 0));
        body.setDamping(DampingFor(rb.drag, dt), DampingFor(rb.angularDrag, dt));
        using C = RigidbodyConstraints;
        // A frozen axis gets factor 0, which takes out that part of velocities and pushes.
        auto freeAxis = [&](C c) { return HasConstraint(rb.constraints, c) ? 0.f : 1.f; };
        btVector3 linearFactor(freeAxis(C::FreezePositionX), freeAxis(C::FreezePositionY),
                               freeAxis(C::FreezePositionZ));
        body.setLinearFactor(linearFactor);
        body.setAngularFactor(btVector3(freeAxis(C::FreezeRotationX), freeAxis(C::FreezeRotationY),
                                        freeAxis(C::FreezeRotationZ)));
        // Compared with what the component was last told, so only a change by game code is
        // written. Writing it each time would wake sleeping bodies.
        if (!(rb.velocity == b.readVelocity)) {
            body.setLinearVelocity(ToBt(rb.velocity) * linearFactor);
            body.activate(true);
        }
        if (!(rb.angularVelocity == b.readAngularVelocity)) {
            Vector3 w = rb.angularVelocity;
            float max = std::max(rb.maxAngularVelocity, 0.f);
            // Keeps the direction and cuts the speed: (0, 14, 0) with a limit of 7 becomes (0, 7,
            // 0). A zero vector is not above the limit, so it is not normalized.
            if (w.magnitude() > max) w = w.normalized() * max;
            body.setAngularVelocity(ToBt(w) * body.getAngularFactor());
            body.activate(true);
        }
        bool pushed = !(rb.m_force == Vector3{}) || !(rb.m_torque == Vector3{}) ||
                      !(rb.m_linearImpulse == Vector3{}) || !(rb.m_angularImpulse == Vector3{}) ||
                      !(rb.m_velocityChange == Vector3{}) || !(rb.m_angularVelocityChange == Vector3{});
        // Applying zero pushes would be harmless, but the activate() would keep the body from ever
        // sleeping.
        if (pushed) {
            body.applyCentralForce(ToBt(rb.m_force));
            body.applyTorque(ToBt(rb.m_torque));
            body.applyCentralImpulse(ToBt(rb.m_linearImpulse));
            body.applyTorqueImpulse(ToBt(rb.m_angularImpulse));
            // Bullet applies the factors itself for forces and impulses; a direct change of
            // velocity has to be multiplied by hand.
            body.setLinearVelocity(body.getLinearVelocity() + ToBt(rb.m_velocityChange) * linearFactor);
            body.setAngularVelocity(body.getAngularVelocity() +
                                    ToBt(rb.m_angularVelocityChange) * body.getAngularFactor());
            body.activate(true);
        }
    }
    // Also done for a kinematic body, so pushes given to it are dropped rather than saved up until
    // it becomes dynamic.
    rb.m_force = rb.m_torque = rb.m_linearImpulse = rb.m_angularImpulse = {};
    rb.m_velocityChange = rb.m_angularVelocityChange = {};
    // Taken after the pushes and before the solver, so it is the speed the body enters its
    // contacts with.
    b.preStepVelocity = body.getLinearVelocity();
    b.previousPose = body.getWorldTransform();
}

// Copies the result of a step to the component. `blend` is set for the last step of a frame, where
// an interpolated body shows a pose between the last two. The pose of a kinematic body is left
// alone, as it comes from the transform.
void PhysicsWorld::WriteBack(BodyProxy& b, bool blend, float alpha) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    if (!b.kinematic) {
        btVector3 w = body.getAngularVelocity();
        float max = std::max(rb.maxAngularVelocity, 0.f);
        // Limited again, because the solver may have added spin during the step.
        if (w.length() > max) body.setAngularVelocity(w.normalized() * max);
        const btTransform& pose = body.getWorldTransform();
        bool interpolate = blend && rb.interpolation == RigidbodyInterpolation::Interpolate;
        // A resting body's transform is not written, so its matrix version stands and the
        // colliders on it take the short way out of SyncCollider.
        bool movedThisStep = !(pose.getOrigin() == b.previousPose.getOrigin()) ||
                             !(pose.getRotation() == b.previousPose.getRotation());
        if (interpolate || movedThisStep) {
            btTransform shown = pose;
            if (interpolate) {
                // From x = 0 to x = 1 with alpha 0.25 the transform shows 0.25. The Bullet body
                // keeps 1.
                shown.setOrigin(b.previousPose.getOrigin().lerp(pose.getOrigin(), alpha));
                shown.setRotation(b.previousPose.getRotation().slerp(pose.getRotation(), alpha));
            }
            Transform* t = rb.transform();
            t->SetPositionAndRotation(FromBt(shown.getOrigin()), FromBt(shown.getRotation()));
            b.seenMatrix = t->localToWorldMatrix();
            b.seen = true;
        }
    }
    // Both copies get the same value; a difference at the next step then means that game code set
    // the velocity.
    rb.velocity = b.readVelocity = FromBt(body.getLinearVelocity());
    rb.angularVelocity = b.readAngularVelocity = FromBt(body.getAngularVelocity());
}

// Sets the transforms of interpolated dynamic bodies at the start of a frame: the real pose if
// steps are coming, otherwise a blend that has moved on with the accumulator.
void PhysicsWorld::BeginFrame() {
    float fixed = Time::fixedDeltaTime();
    if (fixed <= 0) return;
    double acc = Time::fixedAccumulator();
    // The small slack counts an accumulator just short of a step through rounding as a full one.
    bool stepsComing = acc >= fixed - 1e-7;
    for (auto& b : m_bodies) {
        if (!b->inWorld || b->kinematic || b->rb->interpolation != RigidbodyInterpolation::Interpolate)
            continue;
        // Fixed updates see the body's real pose; a frame without a step shows the blend.
        const btTransform& pose = b->body->getWorldTransform();
        btTransform shown = pose;
        if (!stepsComing) {
            float alpha = std::clamp(float(acc / fixed), 0.f, 1.f);
            shown.setOrigin(b->previousPose.getOrigin().lerp(pose.getOrigin(), alpha));
            shown.setRotation(b->previousPose.getRotation().slerp(pose.getRotation(), alpha));
        }
        Transform* t = b->rb->transform();
        t->SetPositionAndRotation(FromBt(shown.getOrigin()), FromBt(shown.getRotation()));
        // Without this the next Sync() would take the blended pose for a teleport and pull the
        // body back.
        b->seenMatrix = t->localToWorldMatrix();
        b->seen = true;
    }
}

// One fixed step from start to end. A dt of zero or less does nothing and is not counted in
// m_stepCount.
void PhysicsWorld::Step(float dt) {
    if (dt <= 0) return;
    // Tells UpdateAabb to leave active objects to Bullet. It is cleared before contacts are
    // delivered, so a raycast made from there gets its bounds updated at once.
    m_inStep = true;
    Sync();
    for (auto& b : m_bodies)
        if (b->inWorld) PrepareBody(*b, dt);
    // A trigger's manifold keeps last step's points until something refreshes them, which makes an
    // exit show up a step or two late; starting them empty makes this step's overlap the answer.
    for (int i = 0, n = m_dispatcher->getNumManifolds(); i < n; ++i) {
        btPersistentManifold* m = m_dispatcher->getManifoldByIndexInternal(i);
        auto isTrigger = [](const btCollisionObject* o) {
            return o->getUserIndex() == kOwnerCollider &&
                   static_cast<const ColliderProxy*>(o->getUserPointer())->trigger;
        };
        // A pair whose two sides rest is not tested this step: its points stand.
        bool tested = m->getBody0()->isActive() || m->getBody1()->isActive();
        if (tested && (isTrigger(m->getBody0()) || isTrigger(m->getBody1()))) m->clearManifold();
    }
    if (m_timingBullet) {
        auto start = std::chrono::steady_clock::now();
        // With zero substeps allowed Bullet takes one step of exactly dt and keeps no time of its
        // own; the accumulator is in Time.
        m_world->stepSimulation(dt, 0, dt);
        m_bulletSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } else {
        m_world->stepSimulation(dt, 0, dt);
    }
    m_inStep = false;
    ++m_stepCount;
    float fixed = Time::fixedDeltaTime();
    // Less than one fixed step left means no further step follows in this frame. Earlier steps
    // write the real pose, which the next fixed update should see.
    bool lastOfFrame = fixed <= 0 || Time::fixedAccumulator() < fixed - 1e-7;
    float alpha = fixed > 0 ? std::clamp(float(Time::fixedAccumulator() / fixed), 0.f, 1.f) : 1.f;
    for (auto& b : m_bodies)
        if (b->inWorld) WriteBack(*b, lastOfFrame, alpha);
    m_contacts.Collect(*m_dispatcher);
    // Comes after the write-back, so whoever is told of a contact finds this step's poses and
    // velocities.
    m_contacts.Deliver();
}

// ---- queries ----------------------------------------------------------------------------------

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                           RaycastHit& hit, bool hitTriggers) {
    float len = direction.magnitude();
    // A direction of almost no length cannot be normalized. The negated comparison also turns away
    // a NaN distance. `hit` is left untouched whenever the result is false.
    if (len < 1e-6f || !(maxDistance > 0)) return false;
    Sync();
    // The default distance is infinite, and an infinite end point would give the ray test no
    // usable numbers.
    float dist = std::min(maxDistance, kMaxRayLength);
    Vector3 d = direction / len;
    btVector3 from = ToBt(origin), to = ToBt(origin + d * dist);
    RayCallback cb(from, to, *this, uint32_t(layerMask), hitTriggers);
    m_world->rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.hit) return false;
    Collider* c = cb.hit->collider;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    // The fraction is of the shortened length: 0.25 of a 200 long ray is 50, however long the
    // given direction was.
    hit.distance = cb.m_closestHitFraction * dist;
    hit.collider = c;
    hit.rigidbody = cb.hit->body ? cb.hit->body->rb : nullptr;
    // The body's transform is preferred, so a hit on a child collider of a car gives the car. The
    // part itself is reached through hit.collider.
    hit.transform = hit.rigidbody ? hit.rigidbody->transform() : c->transform();
    return true;
}

} // namespace engine::detail
