#pragma once
#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace engine {

class Collider;
class Rigidbody;

// One point of a solid contact, seen from the object receiving the notification: the normal points
// from the other collider toward this one.
struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0; // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter receives. Valid only during the call: keep Refs, not these pointers.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    GameObject* gameObject = nullptr; // the other collider's object
    Rigidbody* rigidbody = nullptr;   // the other body, null for a static collider
    Vector3 point;                    // first contact
    Vector3 normal;
    Vector3 relativeVelocity; // the other's velocity minus ours, before the step resolved the hit
    std::vector<ContactPoint> contacts;

    Transform* transform() const { return gameObject ? gameObject->transform() : nullptr; }
};

} // namespace engine
