/*
 * Steers the camera rig in one pass per FollowTarget call: choose a forward direction, decide how
 * strongly to turn, move, rotate, then fit distance and field of view to the speed. The direction
 * comes from RoadForward and may be blended with the body's velocity. Several members carry
 * smoothing state from one call to the next, so the last angle, tilt and position must be stored
 * after they have been used.
 */
#include "game/cars/MyAutoCam.h"

#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/cars/CarDriveState.h"
#include "game/race/BezierSpline.h"

namespace drift {

using engine::Quaternion;
using engine::Vector3;
namespace Mathf = engine::Mathf;

namespace {

// Turns direction a toward b by the fraction t of the angle between them (lengths blend too).
Vector3 SlerpDirection(Vector3 a, Vector3 b, float t) {
    // Callers pass rate times dt, which can exceed 1 in a long frame.
    t = Mathf::Clamp01(t);
    float la = a.magnitude(), lb = b.magnitude();
    // A vector of almost no length has no angle to turn through, so a plain blend is used.
    if (la < 1e-6f || lb < 1e-6f) return Vector3::Lerp(a, b, t);
    Quaternion turn = Quaternion::Slerp(Quaternion::identity(), Quaternion::FromToRotation(a, b), t);
    return (turn * (a / la)) * Mathf::LerpUnclamped(la, lb, t);
}

} // namespace

// The base Awake runs first because m_Cam belongs to the base rig. The blend share is then set to
// 0.5, replacing an earlier value.
void MyAutoCam::Awake() {
    MyPivotBasedCameraRig::Awake();
    cameraTransform = m_Cam;
    m_camera = m_Cam ? m_Cam->gameObject()->GetComponent<engine::Camera>() : nullptr;
    m_TargetForwardToVelocityPart = 0.5f;
}

Vector3 MyAutoCam::RoadForward(const engine::Transform& target, const CarDriveState* state) const {
    if (state && state->roadSplineCenter) {
        float c = state->currentT;
        Vector3 d1 = state->roadSplineCenter->GetDirection(c);
        Vector3 d2 = state->roadSplineCenter->GetDirection(c + splineDT);
        // The sample ahead counts double. For unit directions the sum has length 3 on a straight
        // road, halved to 1.5.
        return (d1 + d2 * 2.f) * 0.5f;
    }
    // Same scale as the road blend above, so the pitch smoothing behaves alike.
    return target.forward() * 1.5f;
}

void MyAutoCam::FollowTarget(float dt) {
    engine::Transform* target = Target();
    engine::Rigidbody* body = targetRigidbody.get();
    // A dt of 0 would also divide by zero in the spin calculation below.
    if (dt <= 0 || !target || !body) return;

    const ICarDriveSource* source = FindActiveDriveSource(target->gameObject());
    // Without a source the default state supplies the speed used at the end.
    CarDriveState state = source ? source->GetDriveState() : CarDriveState{};
    targetForward = RoadForward(*target, source ? &state : nullptr);
    Vector3 targetUp = target->up();

    if (m_FollowVelocity) {
        Vector3 velocity = body->velocity;
        // At or below the limit the velocity says little about heading, so the road direction
        // stands.
        if (velocity.magnitude() > m_TargetVelocityLowerLimit) {
            Vector3 n = velocity.normalized();
            float p = Mathf::Clamp01(m_TargetForwardToVelocityPart);
            // With a share of 0.5, forward motion gives the midpoint of road and velocity
            // directions. In reverse the result flips to face the motion: forward z 1.5 and
            // velocity z -1 give 0.5 * 0.5 - 1.5 = -1.25.
            if (target->InverseTransformDirection(velocity).z > 0)
                targetForward = targetForward + (n - targetForward) * p;
            else
                targetForward = (targetForward + n) * p - targetForward;
        }
        targetUp = Vector3::up();
        if (lookToBackCamera) targetForward = targetForward * -1.f;
        m_CurrentTurnAmount = Mathf::SmoothDamp(m_CurrentTurnAmount, 1, m_TurnSpeedVelocityChange, m_SmoothTurnTime, dt);
    } else {
        // Heading in degrees around the vertical axis, 0 along +z.
        float flatAngle = std::atan2(targetForward.x, targetForward.z) * Mathf::Rad2Deg;
        if (m_SpinTurnLimit > 0) {
            float spin = std::fabs(Mathf::DeltaAngle(m_LastFlatAngle, flatAngle)) / dt;
            // Fast spins weaken the turning. With a limit of 90 degrees per second, 90 or more
            // gives 0, 78.75 gives 0.5, and 67.5 or less gives 1.
            float desired = Mathf::InverseLerp(m_SpinTurnLimit, m_SpinTurnLimit * 0.75f, spin);
            // Lets go quickly when a spin starts and takes hold again slowly, so the camera does
            // not whip round with the car.
            float smoothTime = m_CurrentTurnAmount > desired ? 0.1f : 1.f;
            m_CurrentTurnAmount = Mathf::SmoothDamp(m_CurrentTurnAmount, desired, m_TurnSpeedVelocityChange, smoothTime, dt);
        } else {
            m_CurrentTurnAmount = 1;
        }
        m_LastFlatAngle = flatAngle;
    }

    // A target that stands still while its body reports motion is between physics poses: wait.
    if (m_dontMoveWhenTargetDontMove && (target->position() - lastTargetPos).magnitude() < 0.001f &&
        body->velocity.magnitude() > 0.01f)
        return;

    // Closes part of the gap per call: speed 3 and dt 0.02 cover 6 percent. The clamp prevents
    // overshoot in a long frame.
    transform()->setPosition(Vector3::Lerp(transform()->position(), target->position(), Mathf::Clamp01(m_MoveSpeed * dt)));

    if (m_FollowTilt) {
        // Starts from the previous y so that the view eases into slopes.
        targetForward.y = Mathf::Lerp(lastTargetForwardY, targetForward.y, m_SmoothForwardYCoef * engine::Time::deltaTime());
    } else {
        // A target pointing straight up or down leaves nothing after flattening, so the rig's own
        // forward is used.
        targetForward.y = 0;
        if (targetForward.sqrMagnitude() < 1e-10f) targetForward = transform()->forward();
    }

    // Uses the roll from the previous call, since m_RollUp is updated on the next line.
    Quaternion look = Quaternion::LookRotation(targetForward, m_RollUp);
    m_RollUp = m_RollSpeed > 0 ? SlerpDirection(m_RollUp, targetUp, m_RollSpeed * dt) : Vector3::up();
    // A turn amount of 0 holds the rotation, while the position above still follows.
    transform()->setRotation(Quaternion::Lerp(transform()->rotation(), look, m_TurnSpeed * m_CurrentTurnAmount * dt));

    lastTargetForwardY = targetForward.y;
    ApplySpeedRangedDistance(state.currentSpeed);
    // Skipped by the early return above, so tiny movements add up against the old position until
    // they pass the 0.001 threshold.
    lastTargetPos = target->position();
}

// With the default ranges, 175 km/h is halfway from 100 to 250, giving a field of view of 70 and a
// distance goal of 20.
void MyAutoCam::ApplySpeedRangedDistance(float speed) {
    float k = Mathf::InverseLerp(rangeDistanceMinSpeed, rangeDistanceMaxSpeed, speed);
    if (m_camera) m_camera->fieldOfView = Mathf::Lerp(rangeDistanceMinFOV, rangeDistanceMaxFOV, k);
    if (!cameraTransform) return;
    Vector3 local = cameraTransform->localPosition();
    float goal = Mathf::Lerp(rangeDistanceMinDistance, rangeDistanceMaxDistance, k);
    // The camera sits behind the rig at negative z, so the blend works on the positive distance
    // and restores the sign. With the default coefficient of 0 the distance does not change.
    local.z = -Mathf::Lerp(std::fabs(local.z), goal, engine::Time::deltaTime() * camRangeDistanceChangeSpeedCoef);
    cameraTransform->setLocalPosition(local);
}

// Exposes the tuning values and leaves out the running state, such as m_RollUp and lastTargetPos.
void MyAutoCam::Register() {
    using GoRef = engine::Ref<engine::GameObject>;
    engine::ComponentRegistry::Get()
        .Add<MyAutoCam>("MyAutoCam")
        .Field<GoRef>("m_Target", &MyAutoCam::m_Target)
        .Field<bool>("m_AutoTargetPlayer", &MyAutoCam::m_AutoTargetPlayer)
        .Field<MyTargetFollower::UpdateType>("m_UpdateType", &MyAutoCam::m_UpdateType)
        .Field("m_MoveSpeed", &MyAutoCam::m_MoveSpeed)
        .Field("m_TurnSpeed", &MyAutoCam::m_TurnSpeed)
        .Field("m_RollSpeed", &MyAutoCam::m_RollSpeed)
        .Field("m_FollowVelocity", &MyAutoCam::m_FollowVelocity)
        .Field("m_FollowTilt", &MyAutoCam::m_FollowTilt)
        .Field("m_SpinTurnLimit", &MyAutoCam::m_SpinTurnLimit)
        .Field("m_TargetVelocityLowerLimit", &MyAutoCam::m_TargetVelocityLowerLimit)
        .Field("m_SmoothTurnTime", &MyAutoCam::m_SmoothTurnTime)
        .Field("m_SmoothForwardYCoef", &MyAutoCam::m_SmoothForwardYCoef)
        .Field("lookToBackCamera", &MyAutoCam::lookToBackCamera)
        .Field("m_dontMoveWhenTargetDontMove", &MyAutoCam::m_dontMoveWhenTargetDontMove)
        .Field("rangeDistanceMinSpeed", &MyAutoCam::rangeDistanceMinSpeed)
        .Field("rangeDistanceMaxSpeed", &MyAutoCam::rangeDistanceMaxSpeed)
        .Field("rangeDistanceMinDistance", &MyAutoCam::rangeDistanceMinDistance)
        .Field("rangeDistanceMaxDistance", &MyAutoCam::rangeDistanceMaxDistance)
        .Field("rangeDistanceMinFOV", &MyAutoCam::rangeDistanceMinFOV)
        .Field("rangeDistanceMaxFOV", &MyAutoCam::rangeDistanceMaxFOV)
        .Field("camRangeDistanceChangeSpeedCoef", &MyAutoCam::camRangeDistanceChangeSpeedCoef)
        .Field("splineDT", &MyAutoCam::splineDT)
        .Field("tapPositionHolder", &MyAutoCam::tapPositionHolder);
}

} // namespace drift
