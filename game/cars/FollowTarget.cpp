/*
 * Keeps an object at a fixed offset from its target while turning it toward the road ahead. Follow
 * runs once a frame, from Update or LateUpdate as useLateUpdate selects, and reads the target's
 * drive state to choose where to look.
 */
#include "game/cars/FollowTarget.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "game/cars/CarDriveState.h"
#include "game/race/BezierSpline.h"

namespace drift {

using engine::Quaternion;
using engine::Vector3;

void FollowTarget::Update() {
    if (!useLateUpdate) Follow();
}

void FollowTarget::LateUpdate() {
    if (useLateUpdate) Follow();
}

void FollowTarget::Follow() {
    if (!target && autoTarget) target = RaceCarInstance();
    engine::GameObject* go = target.get();
    if (!go) return;
    engine::Transform* t = go->transform();
    // Moves along with the target at once, using the old rotation, so only the turn of the offset
    // is left to smooth below.
    transform()->setPosition(t->position() + transform()->rotation() * deltaPos);

    float frameTime = engine::Time::deltaTime();
    const ICarDriveSource* source = FindActiveDriveSource(go);
    CarDriveState state = source ? source->GetDriveState() : CarDriveState{};
    Quaternion goal;
    // A standing car, a missing drift spline or a stopped clock gives no usable point ahead, so
    // the target's own heading serves.
    if (state.splineDtCurrentFrame == 0 || !state.roadSplineDrift || frameTime <= 0) {
        goal = Quaternion::LookRotation(t->forward(), Vector3::up());
    } else {
        // Dividing by the frame time turns the last advance into a rate: 0.002 in a 0.02 second
        // frame, looking 0.5 seconds ahead, aims 0.05 further along.
        Vector3 ahead = state.roadSplineDrift->GetPoint(state.currentT + state.splineDtCurrentFrame * nextLookPointDeltaTime / frameTime);
        goal = Quaternion::LookRotation(ahead - t->position(), Vector3::up());
    }
    Quaternion rotation = Quaternion::Lerp(transform()->rotation(), goal, frameTime * rotateSpeedCoef);
    transform()->setRotation(rotation);
    // moveSpeedCoef is a share per frame, not per second; at 1 the offset follows the new rotation
    // fully.
    transform()->setPosition(Vector3::Lerp(transform()->position(), t->position() + rotation * deltaPos, moveSpeedCoef));
}

void FollowTarget::Register() {
    engine::ComponentRegistry::Get()
        .Add<FollowTarget>("FollowTarget")
        .Field("target", &FollowTarget::target)
        .Field("moveSpeedCoef", &FollowTarget::moveSpeedCoef)
        .Field("rotateSpeedCoef", &FollowTarget::rotateSpeedCoef)
        .Field("useLateUpdate", &FollowTarget::useLateUpdate)
        .Field("deltaPos", &FollowTarget::deltaPos)
        .Field("autoTarget", &FollowTarget::autoTarget)
        .Field("nextLookPointDeltaTime", &FollowTarget::nextLookPointDeltaTime);
}

} // namespace drift
