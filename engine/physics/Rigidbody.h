#pragma once
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <optional>

namespace engine {

namespace detail {
struct BodyProxy;
class PhysicsWorld;
} // namespace detail

enum class ForceMode {
    Force = 0,          // newtons, over the step
    Acceleration = 1,   // m/s², over the step, whatever the mass
    Impulse = 2,        // N·s, at once
    VelocityChange = 3, // m/s, at once, whatever the mass
};

// Axes a body may not move along or turn about (world axes). Combine with |.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 1 << 1,
    FreezePositionY = 1 << 2,
    FreezePositionZ = 1 << 3,
    FreezeRotationX = 1 << 4,
    FreezeRotationY = 1 << 5,
    FreezeRotationZ = 1 << 6,
    FreezePosition = (1 << 1) | (1 << 2) | (1 << 3),
    FreezeRotation = (1 << 4) | (1 << 5) | (1 << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(int(a) | int(b));
}
constexpr bool HasConstraint(RigidbodyConstraints set, RigidbodyConstraints c) {
    return (int(set) & int(c)) == int(c);
}

enum class RigidbodyInterpolation {
    None = 0,
    Interpolate = 1, // the transform shows a pose blended between the last two steps
};

// A body the physics step moves. Dynamic bodies write their pose back to the transform after each
// step; kinematic bodies follow their transform (or MovePosition/MoveRotation) and push dynamic
// ones. The fields below are read at the next step, so setting `velocity` or `isKinematic` from
// game code takes effect there; after a step they hold the body's state.
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    bool isKinematic = false;
    bool useGravity = true;
    float mass = 1;
    float drag = 0;               // linear damping, 1/s
    float angularDrag = 0.05f;    // angular damping, 1/s
    float maxAngularVelocity = 7; // rad/s
    Vector3 velocity;             // world, m/s
    Vector3 angularVelocity;      // world, rad/s
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    // A push away from `position`, fading to nothing at `radius` (0: no fading); an upwards
    // modifier moves the explosion's centre down by that much, for a lift.
    void AddExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // Moves a kinematic body to this pose at the next step, pushing what is in the way.
    // On a dynamic body it teleports.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);

    // The body's pose in the physics world (differs from the transform while interpolating).
    Vector3 position() const;
    Quaternion rotation() const;

    bool IsSleeping() const;
    void WakeUp();
    void Sleep();

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class detail::PhysicsWorld;

    void AddLinear(Vector3 v, ForceMode mode);
    void AddAngular(Vector3 v, ForceMode mode);

    detail::BodyProxy* m_proxy = nullptr;
    Vector3 m_force, m_torque;                 // newtons, newton-metres
    Vector3 m_linearImpulse, m_angularImpulse; // applied at once
    Vector3 m_velocityChange, m_angularVelocityChange;
    std::optional<Vector3> m_movePosition;
    std::optional<Quaternion> m_moveRotation;
    int m_sleepRequest = 0; // -1 wake up, 1 sleep
};

} // namespace engine
