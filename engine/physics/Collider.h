#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

#include <memory>

namespace engine {

class CollisionMesh;
class Rigidbody;
namespace detail {
struct ColliderProxy;
class PhysicsWorld;
} // namespace detail

// A collider's shape in its object's local space, before the transform's scale is applied.
struct ColliderGeometry {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vector3 center;
    Vector3 size;      // box
    float radius = 0;  // sphere, capsule
    float height = 0;  // capsule, end to end
    int direction = 1; // capsule axis: 0 x, 1 y, 2 z
    std::shared_ptr<const CollisionMesh> mesh;
    bool operator==(const ColliderGeometry&) const = default;
};

// Base of the collision volumes. A collider belongs to the nearest enabled Rigidbody on its object
// or above it (a compound body); without one it is static, and follows its transform when moved.
// A trigger reports OnTriggerEnter/Exit instead of pushing things; at least one side of a pair
// needs a Rigidbody (kinematic is enough).
class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false;
    float friction = 0.6f; // the two colliders' values are averaged
    float bounciness = 0;  // likewise; no bounce below 2 m/s

    // The Rigidbody this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;

    virtual ColliderGeometry geometry() const = 0;
    // geometry() == g, without making a copy (every physics step asks it of every collider).
    virtual bool HasGeometry(const ColliderGeometry& g) const = 0;

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class detail::PhysicsWorld;
    detail::ColliderProxy* m_proxy = nullptr;
};

} // namespace engine
