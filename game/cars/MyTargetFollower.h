#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Rigidbody;
class Transform;
} // namespace engine

namespace drift {

// Base of the race camera rig: keeps a target (the player car unless told otherwise) and decides
// when the follow step runs. Derived rigs supply FollowTarget(dt).
class MyTargetFollower : public engine::Component {
public:
    enum class UpdateType : int {
        FixedUpdate = 0,  // each physics step, with the physics step time
        LateUpdate = 1,   // each frame after all other per-frame work, with the frame time
        ManualUpdate = 2, // only from ManualUpdate()
    };

    engine::Ref<engine::GameObject> m_Target;
    bool m_AutoTargetPlayer = true;
    UpdateType m_UpdateType = UpdateType::LateUpdate;
    engine::Ref<engine::Rigidbody> targetRigidbody;

    engine::Transform* Target() const;

    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    virtual void FollowTarget(float dt) = 0;
    virtual void SetTarget(engine::Transform* newTransform);
    virtual void SetTarget(engine::Transform* newTransform, engine::Rigidbody* newTargetRigidbody);

    // Targets FindPlayerCarObject(), when there is one.
    void FindAndTargetPlayer();
    void ManualUpdate();

private:
    void RetargetIfLost();
};

} // namespace drift
