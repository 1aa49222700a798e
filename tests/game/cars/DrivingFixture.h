#pragma once
// A race scene built in code on the real content: the services hub with the real design data, a race
// controller with its markers and spline, and the player's car it spawns. The application-state check
// of the car is answered "garage" so no state machine is needed.
#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/DesktopServices.h"
#include "engine/platform/GameServicesDesktop.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/PreferenceStorage.h"
#include "engine/platform/ReviewService.h"
#include "engine/render/RenderStartup.h"
#include "engine/ui/RegisterUIComponents.h"
#include "game/app/GameComponents.h"
#include "game/cars/Car.h"
#include "game/cars/InputPanel.h"
#include "game/design_data/GDManager.h"
#include "game/framework/DependencyInjector.h"
#include "game/progress/UserDataController.h"
#include "game/progress/UserSaveDataManager.h"
#include "game/race/BezierSpline.h"
#include "game/race/GameController.h"
#include "game/services/AssetBundlesLoader.h"
#include "support/GameFixture.h"

namespace drivingtest {

class DrivingFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        static bool registered = false;
        if (!registered) {
            engine::RegisterPhysicsComponents();
            engine::RegisterRenderComponents();
            engine::RegisterUIComponents();
            drift::RegisterGameComponents();
            registered = true;
        }
        engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
        engine::InstallDesktopServices({}); // in memory, signed out, videos ready
        engine::Application::Get().AddSystem(&engine::PhysicsSystem::Get());
        drift::Car::SetInMainState(true);
        gd = engine::GameObject::Create("GDManager")->AddComponent<drift::GDManager>();
        Frames(1);
        gd->userDataController()->setCurrentTrack(1); // a new player's first track
    }

    // The race scene's controller, built the way the scene file builds it; runs until the ride is ready.
    drift::GameController* StartRace(int maxFrames = 2000) {
        auto* root = engine::GameObject::Create("GameController");
        root->SetActive(false);
        engine::GameObject::Create("SpawnFirstRoadMarker", root->transform());
        auto* carMarker = engine::GameObject::Create("SpawnCarRoadMarker", root->transform());
        carMarker->transform()->setLocalPosition({0, 0, 12});
        auto* spline = engine::GameObject::Create("RoadSpline", root->transform())->AddComponent<drift::BezierSpline>();
        auto* gc = root->AddComponent<drift::GameController>();
        gc->spawnFirstRoadMarker = root->transform()->Find("SpawnFirstRoadMarker")->gameObject();
        gc->spawnCarRoadMarker = carMarker;
        gc->RoadSplineCenter = spline;
        gc->RoadSplineDrift = spline;
        root->SetActive(true);
        for (int i = 0; i < maxFrames && !gc->RideInitComplete; ++i) Frames(1);
        EXPECT_TRUE(gc->RideInitComplete);
        Frames(1); // the car's Start
        return gc;
    }

    drift::UserDataController* progress() const { return gd->userDataController(); }

    drift::GDManager* gd = nullptr;
};

} // namespace drivingtest
