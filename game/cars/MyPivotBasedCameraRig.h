#pragma once
#include "engine/math/Vector3.h"
#include "game/cars/MyTargetFollower.h"

namespace drift {

// A follower with a pivot child and the camera below it (root -> pivot -> camera): the root
// chases the target, the pivot sets the height and pitch, the camera the distance behind.
class MyPivotBasedCameraRig : public MyTargetFollower {
public:
    engine::Transform* m_Cam = nullptr;   // the camera's object
    engine::Transform* m_Pivot = nullptr; // its parent
    engine::Vector3 m_LastTargetPosition;

    // Creation hook: finds the camera among the children.
    void Awake() override;
};

} // namespace drift
