/*
 * Connects the string names found in templates and scenes to C++ members of the camera rig, the
 * follower, the smoke controller and the particle burst. One call hands the registry a type name
 * followed by pairs of field name and member pointer, and ends by registering the preview scene.
 * The strings are separate from the member names, so a member can be renamed freely while a
 * changed string stops matching the data that uses it.
 */
#include "game/cars/FxComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/cars/FollowTarget.h"
#include "game/cars/FxPreviewScene.h"
#include "game/cars/MyAutoCam.h"
#include "game/cars/ParticleBurst.h"
#include "game/cars/SmokeController.h"

namespace drift {

void RegisterFxComponents() {
    auto& r = engine::ComponentRegistry::Get();
    using GoRef = engine::Ref<engine::GameObject>;
    // The first three fields name their type because they are inherited: &MyAutoCam::m_Target has
    // the base class's pointer type, and the explicit type lets it convert. MyAutoCam::Register
    // lists the same fields, so a new one belongs in both places.
    r.Add<MyAutoCam>("MyAutoCam")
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
    r.Add<FollowTarget>("FollowTarget")
        .Field("target", &FollowTarget::target)
        .Field("moveSpeedCoef", &FollowTarget::moveSpeedCoef)
        .Field("rotateSpeedCoef", &FollowTarget::rotateSpeedCoef)
        .Field("useLateUpdate", &FollowTarget::useLateUpdate)
        .Field("deltaPos", &FollowTarget::deltaPos)
        .Field("autoTarget", &FollowTarget::autoTarget)
        .Field("nextLookPointDeltaTime", &FollowTarget::nextLookPointDeltaTime);
    // The preview scene adds this component in code and sets its members directly, so these names
    // matter to data, not to that scene.
    r.Add<SmokeController>("SmokeController")
        .Field("smokePoints", &SmokeController::smokePoints)
        .Field("useSmokeVelocity", &SmokeController::useSmokeVelocity)
        .Field("smokeVelocityCoef", &SmokeController::smokeVelocityCoef)
        .Field("maxDistanceToSpawnSmoke", &SmokeController::maxDistanceToSpawnSmoke)
        .Field("minIdleSmokeLifetime", &SmokeController::minIdleSmokeLifetime)
        .Field("maxIdleSmokeLifetime", &SmokeController::maxIdleSmokeLifetime)
        .Field("skidWidth", &SmokeController::skidWidth)
        .Field("smokeIsEnabled", &SmokeController::smokeIsEnabled)
        .Field("skidsIsEnabled", &SmokeController::skidsIsEnabled);
    r.Add<ParticleBurst>("ParticleBurst").Field("count", &ParticleBurst::count);
    // This just stores a builder. The builder loads a rig template and looks for a MyAutoCam on
    // it, so the types above must be registered before the scene is built.
    RegisterFxPreviewScene();
}

} // namespace drift
