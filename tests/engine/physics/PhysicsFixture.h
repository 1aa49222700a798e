/*
 * Gives each test its own step clock: SetUp records the physics system's running step count as the
 * base, and both the waiting helpers and the contact logs count from it. Steps runs whole frames
 * until enough physics steps have passed, while a Mover drives its object during them. Logs made
 * through the fixture all write to its single journal, so entries from several objects stand in
 * order of arrival. A test builds its scene, steps it, then reads the journal and the components.
 */
#pragma once
// A clean world with the physics system in the loop, and small builders for test scenes.
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Application.h"
#include "support/WorldFixture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace physicstest {

using Journal = std::vector<std::string>;

// Writes "<id>:<event>:<other object>@<step>" for each notification, the step counted from the
// fixture's start.
class ContactLog : public engine::Component {
public:
    ContactLog(std::string id, Journal* journal, long baseStep)
        : id(std::move(id)), journal(journal), base(baseStep) {}

    void OnTriggerEnter(engine::Collider* other) override { Note("enter", other->gameObject()); }
    void OnTriggerExit(engine::Collider* other) override { Note("exit", other->gameObject()); }
    void OnCollisionEnter(const engine::Collision& c) override {
        Note("hit", c.gameObject);
        collisions.push_back(c);
    }

    std::string id;
    // Not owned. It points to the fixture's journal, which must outlive every notification.
    Journal* journal;
    long base;
    // Copies of the hits only, for checks on normal, point or velocity that the journal text does
    // not hold.
    std::vector<engine::Collision> collisions;

private:
    void Note(const std::string& what, engine::GameObject* other) {
        // With a base of 40 and a system count of 47, a ball landing on the ground writes
        // "ball:hit:ground@7".
        journal->push_back(id + ":" + what + ":" + other->name() + "@" +
                           std::to_string(engine::PhysicsSystem::Get().stepCount() - base));
    }
};

// Moves its object by `step` every fixed step, through the transform or MovePosition.
class Mover : public engine::Component {
public:
    Mover(engine::Vector3 start, engine::Vector3 step, bool useMovePosition)
        : start(start), step(step), useMovePosition(useMovePosition) {}
    void FixedUpdate() override {
        // Counting first puts the object at start + step on the first call. Positions are computed
        // from start, not accumulated, so rounding does not build up. The MovePosition branch
        // needs a Rigidbody on the same object.
        ++count;
        engine::Vector3 p = start + step * float(count);
        if (useMovePosition)
            gameObject()->GetComponent<engine::Rigidbody>()->MovePosition(p);
        else
            transform()->setPosition(p);
    }
    engine::Vector3 start, step;
    bool useMovePosition;
    int count = 0;
};

class PhysicsTest : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        // Reset here and again in TearDown, so a setting changed by one test does not reach the
        // next.
        engine::Physics::ResetSettings();
        engine::Application::Get().AddSystem(&engine::PhysicsSystem::Get());
        base = engine::PhysicsSystem::Get().stepCount();
    }
    void TearDown() override {
        WorldFixture::TearDown();
        engine::Physics::ResetSettings();
    }

    long StepsDone() const { return engine::PhysicsSystem::Get().stepCount() - base; }
    // Frames until `n` more physics steps have run.
    void Steps(int n) {
        // Frames and physics steps run at different rates, so a frame may bring no step; the loop
        // counts steps, not frames.
        long target = StepsDone() + n;
        while (StepsDone() < target)
            Frames(1);
    }

    static engine::GameObject* Make(const std::string& name, engine::Vector3 pos,
                                    engine::Transform* parent = nullptr) {
        engine::GameObject* go = engine::World::Get().CreateGameObject(name, parent);
        // The position is in world space even under a parent.
        go->transform()->setPosition(pos);
        return go;
    }
    static engine::BoxCollider* Box(engine::GameObject* go, engine::Vector3 size = engine::Vector3::one(),
                                    bool trigger = false) {
        auto* b = go->AddComponent<engine::BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        return b;
    }
    static engine::Rigidbody* Body(engine::GameObject* go, bool kinematic) {
        auto* rb = go->AddComponent<engine::Rigidbody>();
        rb->isKinematic = kinematic;
        return rb;
    }
    ContactLog* Log(engine::GameObject* go, const std::string& id) {
        return go->AddComponent<ContactLog>(id, &journal, base);
    }

    Journal journal;
    long base = 0;
};

} // namespace physicstest
