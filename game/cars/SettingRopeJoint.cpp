/*
 * Connects the object's hinge to the parent's rigid body on start; the parent is read just this
 * once, so later reparenting does not update the joint. Without a hinge or a parent nothing is
 * done.
 */
#include "game/cars/SettingRopeJoint.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"

namespace drift {

void SettingRopeJoint::Start() {
    auto* hinge = gameObject()->GetComponent<engine::HingeJoint>();
    engine::Transform* parent = transform()->parent();
    if (!hinge || !parent) return;
    hinge->connectedBody = parent->gameObject()->GetComponent<engine::Rigidbody>();
}

void SettingRopeJoint::Register() { engine::ComponentRegistry::Get().Add<SettingRopeJoint>("SettingRopeJoint"); }

} // namespace drift
