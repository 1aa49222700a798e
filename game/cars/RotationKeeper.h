#pragma once
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"

namespace drift {

// Keeps the world rotation the object had when it started, whatever its parent does.
class RotationKeeper : public engine::Component {
public:
    engine::Quaternion spawnRotation = engine::Quaternion::identity();

    void Start() override;
    void Update() override;

    static void Register();
};

} // namespace drift
