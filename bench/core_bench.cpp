// Frame-loop overhead and the timer service's pass, the two costs every frame pays.
#include <benchmark/benchmark.h>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "game/framework/TimeHelper.h"

namespace {

class EmptyStep : public engine::Component {
public:
    void Update() override { benchmark::DoNotOptimize(this); }
};

void BM_FrameLoop1000Objects(benchmark::State& state) {
    auto& world = engine::World::Get();
    world.Clear();
    engine::Time::Reset();
    for (int i = 0; i < 1000; ++i) engine::GameObject::Create("obj")->AddComponent<EmptyStep>();
    auto& app = engine::Application::Get();
    app.Frame(1.0 / 60); // Start runs once
    for (auto _ : state) app.Frame(1.0 / 60);
    world.Clear();
}
BENCHMARK(BM_FrameLoop1000Objects)->Unit(benchmark::kMicrosecond);

void BM_TimerPass100Pending(benchmark::State& state) {
    auto& world = engine::World::Get();
    world.Clear();
    engine::Time::Reset();
    drift::TimeHelper::ResetForTests();
    auto* helper = engine::GameObject::Create("TimeHelper")->AddComponent<drift::TimeHelper>();
    // Due far in the future: the pass looks at every entry and runs none.
    for (int i = 0; i < 100; ++i) drift::TimeHelper::AddCallback(1e6f, engine::Action([] {}));
    for (auto _ : state) helper->Update();
    drift::TimeHelper::ResetForTests();
    world.Clear();
}
BENCHMARK(BM_TimerPass100Pending)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
