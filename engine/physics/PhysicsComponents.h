#pragma once

namespace engine {

// Registers Rigidbody, the colliders and HingeJoint with the component registry, so templates can
// use them ("type": "BoxCollider", "isTrigger": true, ...). Called once at start-up and by tests.
void RegisterPhysicsComponents();

} // namespace engine
