#pragma once
// Shared set-up of the camera and tyre-effect tests: the real content, the component types, and a
// driving component whose road state the test writes directly.
#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/render/RenderStartup.h"
#include "game/cars/CarDriveState.h"
#include "game/cars/DrivingComponents.h"
#include "support/GameFixture.h"

namespace fxtest {

class FakeDrive : public engine::Component, public drift::ICarDriveSource {
public:
    drift::CarDriveState state;
    drift::CarDriveState GetDriveState() const override { return state; }
};

class FxFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
        engine::RegisterPhysicsComponents();
        engine::RegisterRenderComponents();
        drift::RegisterDrivingComponents();
    }
};

} // namespace fxtest
