/*
 * Passes the frame loop's calls on to the one physics world: BeforeUpdate poses interpolated
 * bodies, FixedStep advances the simulation by Time::fixedDeltaTime() whatever value it is handed,
 * and both counters read straight through.
 */
#include "engine/physics/PhysicsSystem.h"

#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

PhysicsSystem& PhysicsSystem::Get() {
    static PhysicsSystem* system = new PhysicsSystem(); // outlives every component
    return *system;
}

void PhysicsSystem::BeforeUpdate() {
    detail::PhysicsWorld::Get().BeginFrame();
}

void PhysicsSystem::FixedStep(float) {
    detail::PhysicsWorld::Get().Step(Time::fixedDeltaTime());
}

long PhysicsSystem::stepCount() const {
    return detail::PhysicsWorld::Get().stepCount();
}

int PhysicsSystem::trackedPairCount() const {
    return detail::PhysicsWorld::Get().trackedPairCount();
}

} // namespace engine
