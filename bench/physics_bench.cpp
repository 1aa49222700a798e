// One physics step of a busy race: 100 kinematic cars driving down a road of mesh pieces through 50 trigger
// volumes, and 100 dynamic obstacles tumbling on the road and being knocked up again — 200 bodies
// and 50 triggers in all, with the contact notifications of each step.
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using engine::Vector3;

constexpr float kRoadLength = 600;
constexpr int kCars = 100, kObstacles = 100, kTriggers = 50;

// Counts what it is told, so the notifications have somewhere to go.
class Counter : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider*) override { ++events; }
    void OnTriggerExit(engine::Collider*) override { ++events; }
    void OnCollisionEnter(const engine::Collision&) override { ++events; }
    long events = 0;
};

struct RaceScene {
    std::vector<engine::Transform*> cars;
    std::vector<float> carLane;
    std::vector<engine::Rigidbody*> obstacles;

    RaceScene() {
        engine::World::Get().Clear();
        engine::Time::Reset();
        engine::Physics::ResetSettings();
        auto& world = engine::World::Get();

        // A 20-wide road of 50 m pieces, each a strip of 5 m quads (the game's road is pieces too).
        std::vector<Vector3> verts;
        std::vector<int> tris;
        for (int i = 0; i <= 10; ++i) {
            verts.push_back({-10, 0, i * 5.f});
            verts.push_back({10, 0, i * 5.f});
            if (i == 0) continue;
            int a = 2 * (i - 1);
            tris.insert(tris.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
        }
        auto piece = std::make_shared<const engine::CollisionMesh>(std::move(verts), std::move(tris));
        for (int i = 0; i < int(kRoadLength / 50); ++i) {
            auto* road = world.CreateGameObject("road");
            road->setLayer(engine::Layers::Road);
            road->transform()->setPosition({0, 0, i * 50.f});
            road->AddComponent<engine::MeshCollider>()->mesh = piece;
        }

        for (int i = 0; i < kTriggers; ++i) {
            auto* t = world.CreateGameObject("gem");
            t->transform()->setPosition({(i % 5 - 2) * 3.f, 1, 6 + i * (kRoadLength - 12) / kTriggers});
            auto* box = t->AddComponent<engine::BoxCollider>();
            box->isTrigger = true;
            box->size = {2, 2, 2};
            t->AddComponent<Counter>();
        }
        for (int i = 0; i < kCars; ++i) {
            auto* car = world.CreateGameObject("car");
            car->setLayer(engine::Layers::Bot);
            float lane = (i % 4 - 1.5f) * 4.f;
            car->transform()->setPosition({lane, 0.75f, std::fmod(i * 37.f, kRoadLength)});
            car->AddComponent<engine::Rigidbody>()->isKinematic = true;
            car->AddComponent<engine::BoxCollider>()->size = {2, 1.5f, 4};
            car->AddComponent<Counter>();
            cars.push_back(car->transform());
            carLane.push_back(lane);
        }
        for (int i = 0; i < kObstacles; ++i) {
            auto* o = world.CreateGameObject("obstacle");
            o->setLayer(engine::Layers::PlayerNonCollide);
            o->transform()->setPosition(
                {(i % 7 - 3) * 2.5f, 1.f + float(i % 3), std::fmod(i * 53.f, kRoadLength)});
            if (i % 2)
                o->AddComponent<engine::BoxCollider>()->size = {1, 1, 1};
            else
                o->AddComponent<engine::SphereCollider>()->radius = 0.5f;
            obstacles.push_back(o->AddComponent<engine::Rigidbody>());
        }
        engine::PhysicsSystem::Get().FixedStep(engine::Time::fixedDeltaTime()); // everything enters the world
    }
    ~RaceScene() { engine::World::Get().Clear(); }

    void Drive(long step) {
        float dt = engine::Time::fixedDeltaTime();
        for (size_t i = 0; i < cars.size(); ++i) {
            Vector3 p = cars[i]->position();
            p.z = std::fmod(p.z + (25 + i % 10) * dt, kRoadLength);
            cars[i]->setPosition(p);
        }
        // Every obstacle is knocked up once every 150 steps, spread out so the load stays even.
        for (size_t i = 0; i < obstacles.size(); ++i)
            if ((step + long(i) * 3) % 150 == 0) obstacles[i]->velocity = {float(i % 5) - 2, 8, 12};
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    RaceScene scene;
    long step = 0;
    for (auto _ : state) {
        scene.Drive(step++);
        engine::PhysicsSystem::Get().FixedStep(engine::Time::fixedDeltaTime());
    }
    state.counters["pairs"] = engine::PhysicsSystem::Get().trackedPairCount();
}
BENCHMARK(BM_PhysicsStep)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(2.0)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
