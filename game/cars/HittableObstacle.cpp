/*
 * Turns one reported car hit into the reaction of a whole group of pieces. OnHitByPlayer finds
 * which pieces should react, and HitReaction plays the effect and then destroys the piece or frees
 * its bodies.
 */
#include "game/cars/HittableObstacle.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/Car.h"
#include "game/race/BezierSpline.h"
#include "game/race/GameController.h"

namespace drift {

// Climbs parent links until a piece has no parent or names itself as parent; that second test
// keeps a self-reference from recursing forever.
void HittableObstacle::OnHitByPlayer(float hitSpeedKMPH, engine::Vector3 hitterPos) {
    if (HittableObstacle* root = parent.get(); root && root != this) {
        root->OnHitByPlayer(hitSpeedKMPH, hitterPos);
        return;
    }
    // A root with children passes the hit on and does not react itself unless it is in its own
    // list.
    if (!children.empty()) {
        for (auto& c : children)
            if (HittableObstacle* child = c.get()) child->HitReaction(hitSpeedKMPH);
        return;
    }
    HitReaction(hitSpeedKMPH);
}

void HittableObstacle::HitReaction(float hitSpeedKMPH) {
    if (!fxOnHitPrefab.empty())
        if (auto tpl = fxOnHitPrefab.get()) {
            engine::Quaternion rot = engine::Quaternion::identity();
            GameController* gc = GameController::Instance();
            if (gc && gc->RoadSplineCenter && gc->playerCar()) {
                // The road point itself, taken as a direction: kept as the effects were tuned to it.
                engine::Vector3 look = gc->RoadSplineCenter->GetPoint(gc->playerCar()->currentT);
                // A vector of almost no length has no direction, so the identity rotation stays.
                if (look.magnitude() > 1e-5f) rot = engine::Quaternion::LookRotation(look);
            }
            // The effect is a separate object, so it outlives a piece destroyed below and is
            // removed after 5 seconds.
            engine::World::Get().Destroy(tpl->Instantiate(transform()->position(), rot), 5);
        }
    if (hitType == HitType::Destroy) {
        engine::World::Get().Destroy(gameObject());
        return;
    }
    // Colliders turn solid so the freed bodies can land on things instead of passing through.
    for (auto& c : colliders)
        if (engine::Collider* col = c.get()) {
            col->gameObject()->setLayer(engine::Layers::PlayerNonCollide);
            col->isTrigger = false;
        }
    for (auto& b : rigidbodies)
        if (engine::Rigidbody* body = b.get()) {
            body->gameObject()->setLayer(engine::Layers::PlayerNonCollide);
            body->isKinematic = false;
            body->useGravity = true;
            // 0.2777778 converts km/h to m/s: a hit at 90 gives 25, and the random factor makes
            // that 20 to 22.5, along this obstacle's own forward.
            body->velocity = transform()->forward() * hitSpeedKMPH * 0.2777778f * engine::Random::Range(0.8f, 0.9f);
            // A random axis with a constant spin of length 2.
            body->angularVelocity = engine::Random::onUnitSphere() * 2.f;
        }
}

void HittableObstacle::Register() {
    engine::ComponentRegistry::Get()
        .Add<HittableObstacle>("HittableObstacle")
        .Field("parent", &HittableObstacle::parent)
        .Field("children", &HittableObstacle::children)
        .Field("rigidbodies", &HittableObstacle::rigidbodies)
        .Field("colliders", &HittableObstacle::colliders)
        .Field("obstacleSpeedCoef", &HittableObstacle::obstacleSpeedCoef)
        .Field("hitType", &HittableObstacle::hitType)
        .Field("fxOnHitPrefab", &HittableObstacle::fxOnHitPrefab)
        .Field("HPCost", &HittableObstacle::HPCost);
}

} // namespace drift
