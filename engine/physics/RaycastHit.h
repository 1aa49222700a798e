#pragma once
#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// The closest hit of Physics::Raycast. Valid for the current frame only.
struct RaycastHit {
    Vector3 point;
    Vector3 normal; // facing the ray's origin
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; // the body the collider belongs to, if any
    Transform* transform = nullptr; // the body's transform, else the collider's
};

} // namespace engine
