#pragma once
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Collider;
class Rigidbody;
} // namespace engine

namespace drift {

// An obstacle or zombie piece that reacts when a car hits it: it tumbles away as a free body (Move)
// or vanishes (Destroy). A hit on a child piece climbs to the root, which sets all its children off.
class HittableObstacle : public engine::Component {
public:
    enum class HitType : int { Move = 0, Destroy = 1 };

    engine::Ref<HittableObstacle> parent;
    std::vector<engine::Ref<HittableObstacle>> children;
    std::vector<engine::Ref<engine::Rigidbody>> rigidbodies;
    std::vector<engine::Ref<engine::Collider>> colliders;
    float obstacleSpeedCoef = 0.7f;
    HitType hitType = HitType::Move;
    engine::TemplateRef fxOnHitPrefab;
    int HPCost = 1;

    void OnHitByPlayer(float hitSpeedKMPH, engine::Vector3 hitterPos);

    static void Register();

private:
    void HitReaction(float hitSpeedKMPH);
};

} // namespace drift
