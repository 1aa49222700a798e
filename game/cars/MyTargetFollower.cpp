/*
 * Keeps the follow target current and runs the derived rig's FollowTarget from one of three update
 * entry points, picked by m_UpdateType. Each entry point first re-checks the target, so a lost
 * player car is replaced before the follow step runs.
 */
#include "game/cars/MyTargetFollower.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/CarDriveState.h"

namespace drift {

engine::Transform* MyTargetFollower::Target() const {
    engine::GameObject* go = m_Target.get();
    return go ? go->transform() : nullptr;
}

void MyTargetFollower::Start() { RetargetIfLost(); }

void MyTargetFollower::FixedUpdate() {
    RetargetIfLost();
    if (m_UpdateType == UpdateType::FixedUpdate) FollowTarget(engine::Time::fixedDeltaTime());
}

void MyTargetFollower::LateUpdate() {
    RetargetIfLost();
    if (m_UpdateType == UpdateType::LateUpdate) FollowTarget(engine::Time::deltaTime());
}

void MyTargetFollower::ManualUpdate() {
    RetargetIfLost();
    if (m_UpdateType == UpdateType::ManualUpdate) FollowTarget(engine::Time::deltaTime());
}

// An inactive target counts as lost, just like a null one; with m_AutoTargetPlayer off the target
// is left alone, even when null.
void MyTargetFollower::RetargetIfLost() {
    if (!m_AutoTargetPlayer) return;
    engine::GameObject* target = m_Target.get();
    if (!target || !target->activeInHierarchy()) FindAndTargetPlayer();
}

void MyTargetFollower::SetTarget(engine::Transform* newTransform) {
    SetTarget(newTransform, newTransform ? newTransform->gameObject()->GetComponent<engine::Rigidbody>() : nullptr);
}

void MyTargetFollower::SetTarget(engine::Transform* newTransform, engine::Rigidbody* newTargetRigidbody) {
    m_Target = newTransform ? newTransform->gameObject() : nullptr;
    targetRigidbody = newTargetRigidbody;
}

void MyTargetFollower::FindAndTargetPlayer() {
    // Without a player car the old target stays, and the next update tries again.
    if (engine::GameObject* player = FindPlayerCarObject()) SetTarget(player->transform());
}

} // namespace drift
