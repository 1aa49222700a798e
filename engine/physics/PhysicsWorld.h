#pragma once
// Internal to engine/physics: the one Bullet world and the proxies of every enabled collider,
// body and joint. Components register in OnEnable and leave in OnDisable; everything else about
// them (transforms, shapes, layers, body settings) is compared and pushed into Bullet by Sync(),
// which runs before each step and before each query.
#include "engine/physics/ContactTracker.h"
#include "engine/physics/PhysicsProxies.h"
#include "engine/physics/RaycastHit.h"

#include <btBulletDynamicsCommon.h>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {
class GameObject;
class HingeJoint;
class Rigidbody;
} // namespace engine

namespace engine::detail {

class PhysicsWorld {
public:
    // Never destroyed, so components released during static destruction find it alive.
    static PhysicsWorld& Get();

    void Add(Collider* c);
    void Remove(Collider* c);
    void Add(Rigidbody* rb);
    void Remove(Rigidbody* rb);
    void Add(HingeJoint* j);
    void Remove(HingeJoint* j);

    void Sync();
    void Step(float dt);
    // Start of a frame: restore or blend the poses of interpolated bodies.
    void BeginFrame();

    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit,
                 bool hitTriggers);

    Vector3 gravity() const { return m_gravity; }
    void setGravity(Vector3 g) { m_gravity = g; }
    void SetIgnoreLayers(int a, int b, bool ignore);
    bool LayersIgnored(int a, int b) const;
    bool LayersCollide(int a, int b) const { return !LayersIgnored(a, b); }
    // Whether some layer of maskA meets some layer of maskB.
    bool LayerMasksMeet(uint32_t maskA, uint32_t maskB) const;
    void ResetSettings();

    // The collider a contact or ray hit on this object refers to (child index for compounds).
    ColliderProxy* ColliderOf(const btCollisionObject* obj, int childIndex) const;
    BodyProxy* BodyOf(const btCollisionObject* obj) const;
    bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;

    long stepCount() const { return m_stepCount; }
    // Seconds spent inside Bullet's own step while timing is on (benchmarks; off by default).
    void SetTimingBullet(bool on) { m_timingBullet = on; }
    double bulletSeconds() const { return m_bulletSeconds; }
    int trackedPairCount() const { return m_contacts.pairCount(); }
    btDiscreteDynamicsWorld& world() { return *m_world; }

private:
    PhysicsWorld();

    BodyProxy* FindBodyFor(const GameObject* go) const;
    BodyProxy* BodyFor(ColliderProxy& c);
    // Whether the collider's pose relative to its body may have changed since the last sync.
    bool PlaceChanged(ColliderProxy& c, const BodyProxy* body);
    // Bounds of moved objects; the step refreshes those Bullet keeps awake by itself.
    void UpdateAabb(btCollisionObject* o);
    void SyncBody(BodyProxy& b);
    void SyncCollider(ColliderProxy& c);
    void FinishBody(BodyProxy& b);
    void FinishCollider(ColliderProxy& c);
    void SyncJoint(JointProxy& j);
    void PrepareBody(BodyProxy& b, float dt);
    void WriteBack(BodyProxy& b, bool blend, float alpha);

    // Takes the collider out of its body or the world; rebuildNow when its shape is about to go.
    void Detach(ColliderProxy& c, bool rebuildNow);
    void Attach(ColliderProxy& c, BodyProxy* body, bool trigger);
    void BuildShape(ColliderProxy& c);
    void RemoveObject(ColliderProxy& c);
    void InsertObject(ColliderProxy& c);
    void RemoveBody(BodyProxy& b);
    void InsertBody(BodyProxy& b);
    void RebuildCompound(BodyProxy* b);      // now, in and out of the world
    void RebuildCompoundShape(BodyProxy& b); // the shape only; the caller re-inserts the body
    void ApplyBodyType(BodyProxy& b);
    void UpdateSleep(BodyProxy& b);
    void SetAsleep(BodyProxy& b, bool asleep);
    void UpdateMass(BodyProxy& b);
    void DropJointsOf(BodyProxy& b);
    void RemoveConstraint(JointProxy& j);

    // Bullet's parts, in construction order.
    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    std::unique_ptr<btOverlapFilterCallback> m_filter;

    std::vector<std::unique_ptr<ColliderProxy>> m_colliders;
    std::vector<std::unique_ptr<BodyProxy>> m_bodies;
    std::vector<std::unique_ptr<JointProxy>> m_joints;
    std::unordered_map<const GameObject*, BodyProxy*> m_bodyByObject;
    // Shapes replaced during a sync stay alive until the compounds pointing at them are rebuilt.
    std::vector<std::unique_ptr<btCollisionShape>> m_retiredShapes;
    ContactTracker m_contacts{*this};

    Vector3 m_gravity{0, -9.81f, 0};
    uint32_t m_ignore[32] = {}; // bit b of row a: layers a and b ignore each other
    bool m_filterDirty = false;
    bool m_inStep = false;
    bool m_wakeAll = false; // something entered the world: resting bodies look again
    unsigned long m_bodiesGeneration = 1; // bumped whenever a body comes or goes
    long m_stepCount = 0;
    bool m_timingBullet = false;
    double m_bulletSeconds = 0;
};

} // namespace engine::detail
