#pragma once
#include "engine/core/Component.h"

namespace drift {

// Hangs its object from its parent: joins the hinge on this object to the parent's rigid body.
class SettingRopeJoint : public engine::Component {
public:
    void Start() override;

    static void Register();
};

} // namespace drift
