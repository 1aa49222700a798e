#pragma once
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

#include <limits>

namespace engine {

// The physics world's queries and settings. The world itself is stepped by PhysicsSystem.
class Physics {
public:
    static constexpr int AllLayers = ~0;

    // The closest collider the ray meets within maxDistance whose layer is in layerMask.
    // Triggers are skipped unless hitTriggers. Transforms moved since the last step are seen.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit,
                        bool hitTriggers = false);
    static bool Raycast(Vector3 origin, Vector3 direction,
                        float maxDistance = std::numeric_limits<float>::infinity(), int layerMask = AllLayers,
                        bool hitTriggers = false);

    static Vector3 gravity();
    static void setGravity(Vector3 g);

    // The layer collision matrix: colliders on two ignoring layers neither touch nor trigger.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);

    // Pushes moved transforms and changed colliders into the physics world now (queries do this).
    static void SyncTransforms();

    // Benchmarks: time Bullet's own step, and the seconds it has taken since timing began.
    static void SetTimingBullet(bool on);
    static double bulletSeconds();

    // Gravity and the layer matrix back to their defaults ("PlayerNonCollide" ignores "Player").
    static void ResetSettings();
};

} // namespace engine
