#pragma once
#include "engine/platform/PlatformWindow.h"

namespace engine {

// Drives the physics world from the frame loop: one step of Time::fixedDeltaTime() per fixed
// step, then the trigger and collision notifications of that step. Add it once at start-up:
//   Application::Get().AddSystem(&PhysicsSystem::Get());
class PhysicsSystem : public EngineSystem {
public:
    static PhysicsSystem& Get();

    void BeforeUpdate() override;
    void FixedStep(float dt) override;

    // Steps done since the process started (for tests and diagnostics).
    long stepCount() const;
    // Live pairs the world tracks for notifications (trigger overlaps and solid contacts).
    int trackedPairCount() const;

private:
    PhysicsSystem() = default;
};

} // namespace engine
