#pragma once
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/cars/MyPivotBasedCameraRig.h"

namespace engine {
class Camera;
}

namespace drift {

struct CarDriveState;

// The race camera: the rig turns toward the road's direction a little ahead of the car (not the
// car's nose, which swings with the drift) and pulls the camera back and widens the view with
// speed. The car's road state comes from the ICarDriveSource on the target; without one (or
// without a road) the target's own forward stands in for the road direction and the speed is 0.
class MyAutoCam : public MyPivotBasedCameraRig {
public:
    static void Register();
    float m_MoveSpeed = 3;
    float m_TurnSpeed = 1;
    float m_RollSpeed = 0.2f;
    bool m_FollowVelocity = false;
    float m_TargetForwardToVelocityPart = 0.5f;
    bool m_FollowTilt = true;
    float m_SpinTurnLimit = 90;
    float m_TargetVelocityLowerLimit = 4;
    float m_SmoothTurnTime = 0.2f;
    float m_SmoothForwardYCoef = 2;
    bool lookToBackCamera = false;
    bool m_dontMoveWhenTargetDontMove = true;

    // Tuned from the developer panel.
    float rangeDistanceMinSpeed = 100;
    float rangeDistanceMaxSpeed = 250;
    float rangeDistanceMinDistance = 15;
    float rangeDistanceMaxDistance = 25;
    float rangeDistanceMinFOV = 65;
    float rangeDistanceMaxFOV = 75;
    float camRangeDistanceChangeSpeedCoef = 0;
    float splineDT = 0.003f;
    engine::Ref<engine::GameObject> tapPositionHolder;

    float m_LastFlatAngle = 0;
    float m_CurrentTurnAmount = 0;
    float m_TurnSpeedVelocityChange = 0;
    engine::Vector3 m_RollUp = engine::Vector3::up();
    engine::Transform* cameraTransform = nullptr;
    engine::Camera* m_camera = nullptr;
    engine::Vector3 targetForward;
    float lastTargetForwardY = 0;
    engine::Vector3 lastTargetPos;

    void Awake() override;
    void FollowTarget(float dt) override;

    // Field of view at once, camera distance toward its goal, for a car at `speed` km/h.
    void ApplySpeedRangedDistance(float speed);

private:
    engine::Vector3 RoadForward(const engine::Transform& target, const CarDriveState* state) const;
};

} // namespace drift
