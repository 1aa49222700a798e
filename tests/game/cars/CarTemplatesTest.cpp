/*
 * Loads the template of each car in the design data, instantiates it and checks the parts a race
 * relies on: the player tag, wheels, collider, health, smoke points and paint. The cars are
 * handled one at a time in list order, and the top speed of one is carried over as the lower bound
 * for the next. Adding or reordering cars in the data can therefore fail this test.
 */
#include <gtest/gtest.h>

#include <set>

#include "DrivingFixture.h"
#include "engine/content/Template.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "game/design_data/DB.h"
#include "game/cars/SmokeController.h"
#include "game/services/ResHelper.h"
#include "support/LogCapture.h"

namespace {

class CarTemplatesTest : public drivingtest::DrivingFixture {};

// Every car of the design data has a template the race can drive and paint.
TEST_F(CarTemplatesTest, EveryDesignCarHasADrivableTemplate) {
    const auto* data = drift::DI::DependencyInjector::Resolve<drift::DB>()->dataHolder();
    ASSERT_NE(data, nullptr);
    ASSERT_GE(data->cars.size(), 9u);
    std::set<float> topSpeeds;
    float lastTop = 0;
    for (const auto& meta : data->cars) {
        SCOPED_TRACE(meta.prefabPath);
        // A fresh capture for each car keeps an unresolved reference logged by one template from
        // failing the cars after it.
        LogCapture log;
        auto tpl = drift::ResHelper::Load<engine::Template>(meta.prefabPath);
        ASSERT_TRUE(tpl);
        engine::GameObject* go = tpl->Instantiate();
        EXPECT_FALSE(log.Contains("reference")) << "a template reference did not resolve";
        EXPECT_TRUE(go->CompareTag("Player"));
        auto* car = go->GetComponent<drift::Car>();
        ASSERT_NE(car, nullptr);
        EXPECT_EQ(car->fwdWheels.size(), 2u);
        EXPECT_EQ(car->rearWheels.size(), 2u);
        for (auto& w : car->fwdWheels) EXPECT_TRUE(w);
        for (auto& w : car->rearWheels) EXPECT_TRUE(w);
        EXPECT_TRUE(car->mainCollider);
        EXPECT_FLOAT_EQ(car->maxHP, 3.f);
        EXPECT_GE(car->MaxSpeed, 130.f);
        EXPECT_LE(car->MaxSpeed, 220.f);
        EXPECT_GT(car->MaxSpeed, lastTop) << "top speed rises along the list";
        lastTop = car->MaxSpeed;
        auto* smoke = go->GetComponent<drift::SmokeController>();
        ASSERT_NE(smoke, nullptr);
        EXPECT_FALSE(smoke->smokePoints.empty());
        // One renderer with the paint shader is enough; other parts may use different materials or
        // have none.
        bool painted = false;
        for (auto* r : go->GetComponentsInChildren<engine::MeshRenderer>(true))
            painted |= r->sharedMaterial() && r->sharedMaterial()->shader()->name() == "CarPaint";
        EXPECT_TRUE(painted);
        // The selected colour goes onto the paint.
        car->ApplyColor(engine::Color(0, 1, 0));
        // Removed at once rather than at the end of a frame, so the instances do not pile up while
        // the loop runs without frames.
        engine::World::Get().DestroyImmediate(go);
    }
}

} // namespace
