/*
 * Checks props that stand still until the player hits them, and two small components that act on
 * rotation. A prop starts as a kinematic body with a trigger collider, and a hit turns it into a
 * falling, solid one on another layer. Props can be linked as a root and its children, and a hit
 * on one child travels through the root to its siblings. The hit tests call OnHitByPlayer
 * directly, so no car or collision is needed; the rotation tests depend on frames being run.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/HittableObstacle.h"
#include "game/cars/RotationKeeper.h"
#include "game/cars/Rotator.h"
#include "support/GameFixture.h"

using drift::HittableObstacle;

namespace {

class HittablesTest : public GameFixture {
protected:
    struct Piece {
        HittableObstacle* hit;
        engine::Rigidbody* body;
        engine::BoxCollider* box;
    };
    // Builds a prop at rest: kinematic and trigger are the opposite of what Loose() asks for, so a
    // piece counts as loose only after a hit has changed it. The hit component acts on the bodies
    // and colliders in its own lists, which is why they are filled here.
    Piece MakePiece(const std::string& name, engine::Transform* parent = nullptr) {
        auto* go = engine::GameObject::Create(name, parent);
        Piece p{go->AddComponent<HittableObstacle>(), go->AddComponent<engine::Rigidbody>(),
                go->AddComponent<engine::BoxCollider>()};
        p.body->isKinematic = true;
        p.box->isTrigger = true;
        p.hit->rigidbodies = {p.body};
        p.hit->colliders = {p.box};
        return p;
    }
    // All four changes must have happened; a body that falls but is still a trigger, or is on the
    // wrong layer, does not count.
    static bool Loose(const Piece& p) {
        return !p.body->isKinematic && p.body->useGravity && !p.box->isTrigger &&
               p.body->gameObject()->layer() == engine::Layers::PlayerNonCollide;
    }
};

TEST_F(HittablesTest, AHitOnAChildSetsAllChildrenOffAndLeavesTheRoot) {
    Piece root = MakePiece("Root");
    Piece kids[3] = {MakePiece("A", root.hit->transform()), MakePiece("B", root.hit->transform()),
                     MakePiece("C", root.hit->transform())};
    // The link has to be made both ways: the child finds the root through parent, and the root
    // reaches the siblings through children.
    for (auto& k : kids) {
        k.hit->parent = root.hit;
        root.hit->children.push_back(k.hit);
    }
    kids[1].hit->OnHitByPlayer(100, {});
    for (auto& k : kids) {
        EXPECT_TRUE(Loose(k));
        // The hit speed is in km/h: 100 * 0.2777778 is 27.78 m/s, and a piece takes 80 to 90
        // percent of it, so 22.2 to 25.0 m/s.
        float speed = k.body->velocity.magnitude();
        EXPECT_GE(speed, 100 * 0.2777778f * 0.8f - 1e-3f);
        EXPECT_LE(speed, 100 * 0.2777778f * 0.9f + 1e-3f);
        EXPECT_NEAR(k.body->angularVelocity.magnitude(), 2.f, 1e-4f);
    }
    // The root has a body and a collider of its own, yet with children present it must stay as it
    // was.
    EXPECT_FALSE(Loose(root));
}

TEST_F(HittablesTest, ARootWithoutChildrenReactsItselfAndSpeedZeroStillSpins) {
    Piece p = MakePiece("Lone");
    p.hit->OnHitByPlayer(0, {});
    EXPECT_TRUE(Loose(p));
    EXPECT_FLOAT_EQ(p.body->velocity.magnitude(), 0.f);
    EXPECT_NEAR(p.body->angularVelocity.magnitude(), 2.f, 1e-4f);

    Piece gone = MakePiece("Gone");
    gone.hit->hitType = HittableObstacle::HitType::Destroy;
    // Taken before the hit, because the Ref turns false once the object is destroyed, while the
    // plain pointers in gone can't tell.
    engine::Ref<engine::GameObject> ref = gone.hit->gameObject();
    gone.hit->OnHitByPlayer(50, {});
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(HittablesTest, RotatorSpinsAndRotationKeeperHoldsItsSpawnRotation) {
    auto* spinner = engine::GameObject::Create("Spinner")->AddComponent<drift::Rotator>();
    spinner->rotationVector = {0, 1, 0};
    spinner->rotationSpeed = 90;
    // Speed 90 over 60 frames must come to about 90 degrees, or 1.5 a frame.
    Frames(60);
    EXPECT_NEAR(spinner->transform()->eulerAngles().y, 90.f, 2.f);

    auto* parent = engine::GameObject::Create("Parent");
    auto* kept = engine::GameObject::Create("Kept", parent->transform())->AddComponent<drift::RotationKeeper>();
    // The keeper needs a frame with the parent still unturned, so that the rotation it holds is
    // identity. After the parent turns by 45 degrees, a plain child would be 45 degrees off.
    Frames(1);
    parent->transform()->setRotation(engine::Quaternion::Euler(0, 45, 0));
    Frames(1);
    EXPECT_LT(engine::Quaternion::Angle(kept->transform()->rotation(), engine::Quaternion::identity()), 0.01f);
}

} // namespace
