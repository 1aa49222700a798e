/*
 * Static calls are passed one for one to the single detail::PhysicsWorld, which keeps all the
 * state: gravity, the layer matrix and Bullet's timing. Physics.h needs no Bullet header because
 * this class holds nothing itself.
 */
#include "engine/physics/Physics.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit,
                      bool hitTriggers) {
    return detail::PhysicsWorld::Get().Raycast(origin, direction, maxDistance, layerMask, hit, hitTriggers);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, bool hitTriggers) {
    // The world fills this hit and it is dropped here, so both overloads follow the same rules.
    RaycastHit hit;
    return Raycast(origin, direction, maxDistance, layerMask, hit, hitTriggers);
}

Vector3 Physics::gravity() {
    return detail::PhysicsWorld::Get().gravity();
}

void Physics::setGravity(Vector3 g) {
    detail::PhysicsWorld::Get().setGravity(g);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    detail::PhysicsWorld::Get().SetIgnoreLayers(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) {
    return detail::PhysicsWorld::Get().LayersIgnored(layerA, layerB);
}

// Queries sync by themselves; calling this again with nothing changed finds each proxy as last
// seen and leaves Bullet's poses alone.
void Physics::SyncTransforms() {
    detail::PhysicsWorld::Get().Sync();
}

void Physics::ResetSettings() {
    detail::PhysicsWorld::Get().ResetSettings();
}

void Physics::SetTimingBullet(bool on) { detail::PhysicsWorld::Get().SetTimingBullet(on); }
double Physics::bulletSeconds() { return detail::PhysicsWorld::Get().bulletSeconds(); }

} // namespace engine
