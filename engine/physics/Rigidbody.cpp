/*
 * Gathers what game code asks of a body and passes queries on to its Bullet body. Forces, impulses
 * and velocity changes add up in separate members, which PhysicsWorld can reach as a friend at the
 * next step. Pose and sleep calls go straight to the body through m_proxy, which is null until the
 * world has taken the component in, so each checks it first.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Rigidbody::~Rigidbody() {
    if (m_proxy) detail::PhysicsWorld::Get().Remove(this);
}

void Rigidbody::OnEnable() {
    detail::PhysicsWorld::Get().Add(this);
}

void Rigidbody::OnDisable() {
    detail::PhysicsWorld::Get().Remove(this);
}

void Rigidbody::AddLinear(Vector3 v, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force:
        m_force += v;
        break;
    case ForceMode::Acceleration:
        // The mass is read here, at the call: 10 m/s² on a 2 kg body adds 20 N, even if mass
        // changes before the step.
        m_force += v * mass;
        break;
    case ForceMode::Impulse:
        m_linearImpulse += v;
        break;
    case ForceMode::VelocityChange:
        m_velocityChange += v;
        break;
    }
}

void Rigidbody::AddAngular(Vector3 v, ForceMode mode) {
    switch (mode) {
    case ForceMode::Force:
        m_torque += v;
        break;
    case ForceMode::Acceleration: // whatever the inertia, over one step
        // Becomes a velocity change because a torque would need the inertia: 10 rad/s² over a 0.02
        // s step adds 0.2 rad/s.
        m_angularVelocityChange += v * Time::fixedDeltaTime();
        break;
    case ForceMode::Impulse:
        m_angularImpulse += v;
        break;
    case ForceMode::VelocityChange:
        m_angularVelocityChange += v;
        break;
    }
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    AddLinear(force, mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    AddAngular(torque, mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 at, ForceMode mode) {
    AddLinear(force, mode);
    // Only the part of the force across the lever arm turns the body: an arm of (1, 0, 0) and a
    // force of (0, 5, 0) give (0, 0, 5), while a force through position() gives zero.
    AddAngular(Vector3::Cross(at - position(), force), mode);
}

void Rigidbody::AddExplosionForce(float force, Vector3 at, float radius, float upwardsModifier,
                                  ForceMode mode) {
    Vector3 centre = position();
    float dist = (centre - at).magnitude();
    if (radius > 0 && dist > radius) return;
    // Distance counts from the real centre, not the lowered one, so upwardsModifier tilts the push
    // without weakening it. A force of 100 at distance 1 with radius 4 becomes 75.
    float falloff = radius > 0 ? 1 - dist / radius : 1;
    Vector3 d = centre - (at - Vector3{0, upwardsModifier, 0});
    // A body right at the lowered centre has no direction to normalise, so it goes straight up.
    Vector3 dir = d.sqrMagnitude() > 1e-10f ? d.normalized() : Vector3::up();
    AddLinear(dir * (force * falloff), mode);
}

void Rigidbody::MovePosition(Vector3 p) {
    m_movePosition = p;
}

void Rigidbody::MoveRotation(Quaternion q) {
    m_moveRotation = q.normalized();
}

Vector3 Rigidbody::position() const {
    if (m_proxy && m_proxy->inWorld) return detail::FromBt(m_proxy->body->getWorldTransform().getOrigin());
    return transform()->position();
}

Quaternion Rigidbody::rotation() const {
    if (m_proxy && m_proxy->inWorld) return detail::FromBt(m_proxy->body->getWorldTransform().getRotation());
    return transform()->rotation();
}

bool Rigidbody::IsSleeping() const {
    return m_proxy && m_proxy->inWorld && !m_proxy->kinematic && !m_proxy->body->isActive();
}

void Rigidbody::WakeUp() {
    if (m_proxy && !m_proxy->kinematic) m_proxy->body->activate(true);
}

void Rigidbody::Sleep() {
    if (!m_proxy || m_proxy->kinematic) return;
    m_proxy->body->setLinearVelocity(btVector3(0, 0, 0));
    m_proxy->body->setAngularVelocity(btVector3(0, 0, 0));
    m_proxy->body->setActivationState(ISLAND_SLEEPING);
    // The next step reads these fields, so an old velocity left here would be handed back to the
    // resting body.
    velocity = angularVelocity = {};
    m_proxy->readVelocity = m_proxy->readAngularVelocity = {};
}

} // namespace engine
