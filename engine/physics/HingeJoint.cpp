/*
 * Ties membership in the physics world to the component being enabled; the destructor removes the
 * joint only when a proxy still exists.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

HingeJoint::~HingeJoint() {
    if (m_proxy) detail::PhysicsWorld::Get().Remove(this);
}

void HingeJoint::OnEnable() {
    detail::PhysicsWorld::Get().Add(this);
}

void HingeJoint::OnDisable() {
    detail::PhysicsWorld::Get().Remove(this);
}

bool HingeJoint::isConnected() const {
    return m_proxy && m_proxy->constraint;
}

} // namespace engine
