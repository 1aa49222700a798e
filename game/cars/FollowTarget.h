#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
}

namespace drift {

// Keeps its object at a fixed offset (in its own frame) from the player car, turned toward the
// drift line about half a second ahead.
class FollowTarget : public engine::Component {
public:
    static void Register();
    engine::Ref<engine::GameObject> target;
    float moveSpeedCoef = 5;
    float rotateSpeedCoef = 3;
    bool useLateUpdate = false;
    engine::Vector3 deltaPos;
    bool autoTarget = false;
    float nextLookPointDeltaTime = 0.5f;

    void Update() override;
    void LateUpdate() override;

private:
    void Follow();
};

} // namespace drift
