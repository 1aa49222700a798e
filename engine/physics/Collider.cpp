/*
 * Ties a collider's registration in the shared PhysicsWorld to its being enabled, and finds its
 * body by walking up the transforms.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Collider::~Collider() {
    if (m_proxy) detail::PhysicsWorld::Get().Remove(this);
}

void Collider::OnEnable() {
    detail::PhysicsWorld::Get().Add(this);
}

void Collider::OnDisable() {
    detail::PhysicsWorld::Get().Remove(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!gameObject()) return nullptr;
    // Starts at the collider's own object; a disabled Rigidbody is passed over for one higher up.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

} // namespace engine
