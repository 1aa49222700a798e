#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace drift {

// Keeps the object looking along a fixed world direction, upright.
class KeepOrientation : public engine::Component {
public:
    engine::Vector3 fwdDirection = engine::Vector3::forward();

    void Update() override;

    static void Register();
};

} // namespace drift
