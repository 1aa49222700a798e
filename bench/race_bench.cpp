// The race spline's queries, a whole track generation and a racing frame of the booted game, on the
// real content.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/AllocationCounter.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Application.h"
#include "engine/render/RenderStartup.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RegisterUIComponents.h"
#include "engine/ui/UISystem.h"
#include "game/app/GameComponents.h"
#include "game/app/states/MainState.h"
#include "game/app/states/States.h"
#include "game/cars/Car.h"
#include "game/design_data/DesignRecords.h"
#include "game/progress/UserDataController.h"
#include "game/race/BezierSpline.h"
#include "game/race/GameController.h"
#include "game/race/RaceComponents.h"
#include "game/race/TrackBuilder.h"
#include "game/race/TrackGenerator.h"
#include "game/race/TrackPartHolder.h"

namespace {

class TaskHost : public engine::Component {};

const drift::JSONDataHolder& Data() {
    static const drift::JSONDataHolder data = [] {
        std::ifstream in(std::string(DRIFT_SOURCE_ASSETS) + "/DB/dictionaries.json");
        std::stringstream ss;
        ss << in.rdbuf();
        drift::JSONDataHolder d;
        drift::ParseDesignDocument(ss.str(), d);
        return d;
    }();
    return data;
}

template <class T> T ForTrack(const std::vector<T>& list, const std::string& id) {
    for (const auto& s : list)
        if (s.id == id) return s;
    return list.front();
}

const drift::TracksSettingsHolder& Holder(int n) {
    for (const auto& h : Data().trackSettingsByNum)
        if (h.minLvl <= n && n <= h.maxLvl) return h;
    return Data().trackSettingsByNum.back();
}

drift::TrackGenerationContext Context(int track) {
    drift::TrackGenerationContext c;
    c.dataHolder = &Data();
    c.currentTrack = track;
    c.getTrackSettingsByNum = [](int n) { return ForTrack(Data().tracksSettings, Holder(n).trackSettingsId); };
    c.getBotSettingsByTrackNum = [](int n) { return ForTrack(Data().trackBotsSettings, Holder(n).botSettingsId); };
    return c;
}

// Road parts carry renderers and colliders too, so every layer's components are registered.
void RegisterComponents() {
    static bool registered = false;
    if (registered) return;
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterUIComponents();
    drift::RegisterGameComponents();
    registered = true;
}

void ResetWorld() {
    engine::World::Get().Clear();
    engine::Time::Reset();
    RegisterComponents();
    engine::Resources::SetRoot(DRIFT_SOURCE_ASSETS);
}

// Runs one generation to its end, frame by frame.
drift::GeneratedTrackData GenerateTrack(int track, TaskHost* host) {
    drift::GeneratedTrackData record;
    drift::TrackGenerator gen(Context(track));
    engine::TaskHandle h = host->StartTask(gen.Generate(record));
    while (!h.IsDone()) engine::Application::Get().Frame(1.0 / 60);
    return record;
}

// The race spline of a generated track (track 26: about 3 km), as the race uses it.
struct RaceRoad {
    drift::BezierSpline* spline = nullptr;
    std::vector<engine::Vector3> targets; // decoration candidates: 12 to 80 units beside the road

    static RaceRoad& Get() {
        static RaceRoad road = [] {
            ResetWorld();
            auto* host = engine::GameObject::Create("Host")->AddComponent<TaskHost>();
            engine::Random::Seed(26);
            drift::GeneratedTrackData record = GenerateTrack(26, host);
            std::vector<engine::Ref<drift::TrackPartHolder>> built;
            engine::TaskHandle h = host->StartTask(drift::TrackBuilder::SpawnTrackParts(record.generatedTrack, {}, built));
            while (!h.IsDone()) engine::Application::Get().Frame(1.0 / 60);
            std::vector<drift::TrackPartHolder*> parts;
            for (auto& b : built) parts.push_back(b.get());
            RaceRoad r;
            r.spline = engine::GameObject::Create("RoadSplineCenter")->AddComponent<drift::BezierSpline>();
            drift::TrackBuilder::UpdateSplineFromTrackParts(*r.spline, parts,
                                                            [](drift::TrackPartHolder& p) { return p.centerSpline.get(); });
            for (int i = 0; i < 512; ++i) {
                float t = engine::Random::value();
                engine::Vector3 side = engine::Quaternion::Euler(0, 90, 0) * r.spline->GetDirection(t);
                float d = engine::Random::Range(12.f, 80.f) * (engine::Random::value() < 0.5f ? -1.f : 1.f);
                r.targets.push_back(r.spline->GetPoint(t) + side * d);
            }
            int mismatches = 0;
            for (auto& p : r.targets) mismatches += r.spline->GetNearestT(p, 0.001f) != r.spline->GetNearestTBySampling(p, 0.001f);
            std::printf("race spline: %d curves, length %.0f, GetNearestT mismatches against full sampling: %d of %zu\n",
                        r.spline->CurveCount(), r.spline->GetLength(), mismatches, r.targets.size());
            return r;
        }();
        return road;
    }
};

void BM_GetNearestT(benchmark::State& state) {
    RaceRoad& road = RaceRoad::Get();
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(road.spline->GetNearestT(road.targets[i++ % road.targets.size()], 0.001f));
}
BENCHMARK(BM_GetNearestT)->Unit(benchmark::kMicrosecond);

void BM_GetNearestTBySampling(benchmark::State& state) {
    RaceRoad& road = RaceRoad::Get();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(road.spline->GetNearestTBySampling(road.targets[i++ % road.targets.size()], 0.001f));
}
BENCHMARK(BM_GetNearestTBySampling)->Unit(benchmark::kMicrosecond);

// A car at 144 km/h: 0.667 units a frame, precision 0.00005, anywhere along the road.
void BM_GetDTByDist(benchmark::State& state) {
    RaceRoad& road = RaceRoad::Get();
    float t = 0;
    for (auto _ : state) {
        float dt = road.spline->GetDTByDist(t, 40.f / 60.f, 0.00005f);
        benchmark::DoNotOptimize(dt);
        t += 0.0137f;
        if (t >= 1.f) t -= 1.f;
    }
}
BENCHMARK(BM_GetDTByDist)->Unit(benchmark::kNanosecond);

void BM_GenerateTrack(benchmark::State& state) {
    const int track = static_cast<int>(state.range(0));
    ResetWorld();
    auto* host = engine::GameObject::Create("Host")->AddComponent<TaskHost>();
    unsigned seed = 1;
    for (auto _ : state) {
        engine::Random::Seed(seed++);
        benchmark::DoNotOptimize(GenerateTrack(track, host));
    }
    engine::World::Get().Clear();
}
BENCHMARK(BM_GenerateTrack)->Arg(1)->Arg(26)->Unit(benchmark::kMillisecond);

// The game booted the way the program boots headless (fresh data directory, first scene, real
// content), steered like a player: a press every 75 frames once the ride is ready. Race 1 of a new
// player is track 1; another track is reached by setting the player's track and restarting the
// main state, as the result screen does.
struct BootedGame {
    engine::ScriptedInput input;
    engine::UISystem ui;
    std::filesystem::path dataDir;
    long frame = 0;
    long readyFrame = -1;
    int races = 0;
    int crashes = 0; // races that ended with the car dead or against a wall
    bool steer = true; // false: the garage stays idle
    double startUpMs = 0; // from loading the first scene to the garage being ready

    // Torn down by main() before the process exits: singletons first used during the race would
    // otherwise be gone before the game's quit path runs.
    static std::unique_ptr<BootedGame>& Slot() {
        static std::unique_ptr<BootedGame> game;
        return game;
    }
    static BootedGame& Get() {
        if (!Slot()) Slot() = std::make_unique<BootedGame>();
        return *Slot();
    }
    static void Release() { Slot().reset(); }

    BootedGame() {
        namespace fs = std::filesystem;
        dataDir = fs::temp_directory_path() / ("driftrails-bench-" + std::to_string(::getpid()));
        fs::remove_all(dataDir);
        engine::AppConfig config;
        config.headless = true;
        config.hasSeed = true;
        config.seed = 11;
        config.dataDir = dataDir;
        config.assetsDir = DRIFT_SOURCE_ASSETS;
        auto start = std::chrono::steady_clock::now();
        auto& app = engine::Application::Get();
        app.Init(config);
        RegisterComponents();
        engine::StartHeadlessRendering(app);
        app.AddSystem(&engine::PhysicsSystem::Get());
        ui.SetRenderingEnabled(false);
        app.AddSystem(&ui);
        input.SetPolicy([this](long f, engine::Vector2& position) {
            auto* gc = drift::GameController::Instance();
            if (!steer || !gc || !gc->RideInitComplete || gc->currentState() == drift::GameState::RaceFinished) {
                readyFrame = -1;
                return false;
            }
            if (readyFrame < 0) readyFrame = f;
            long sinceReady = f - readyFrame - 30;
            if (sinceReady < 0) return false;
            position = {engine::Input::screenWidth() * 0.6f, engine::Input::screenHeight() * 0.3f};
            return sinceReady % 75 < 4;
        });
        app.SetScriptedInput(&input);
        engine::SceneManager::LoadScene(config.firstScene);
        // The scripted waits of the start-up pass in game time, which costs nothing here: what is
        // left is the work.
        steer = false;
        while (!GarageReady() && frame < 5000) Frame();
        startUpMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        steer = true;
    }

    ~BootedGame() {
        auto& app = engine::Application::Get();
        app.SetScriptedInput(nullptr);
        app.Shutdown();
        app.RemoveSystem(&ui);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    static bool GarageReady() {
        auto* gc = drift::GameController::Instance();
        return gc && gc->RideInitComplete && gc->currentState() == drift::GameState::Prestart;
    }
    static bool Racing() {
        auto* gc = drift::GameController::Instance();
        return gc && gc->currentState() == drift::GameState::Racing;
    }
    void Frame() {
        engine::Application::Get().Frame(1.0 / 60);
        ++frame;
    }
    // A new main state on the given track; the old race lingers for a few frames while it restarts.
    void Restart(drift::GameController* gc, int track) {
        if (gc->userData()) gc->userData()->setCurrentTrack(track);
        drift::States::TryRestart<drift::MainState>();
        for (int j = 0; j < 600 && drift::GameController::Instance() == gc; ++j) Frame();
    }
    // Frames until the garage of the track is ready.
    bool ReachGarage(int track) {
        steer = false;
        for (long i = 0; i < 20000; ++i) {
            auto* gc = drift::GameController::Instance();
            if (gc && gc->RideInitComplete && gc->userData()) {
                if (gc->currentState() == drift::GameState::Prestart && gc->userData()->currentTrack() == track) return true;
                Restart(gc, track);
                continue;
            }
            Frame();
        }
        return false;
    }
    // Frames until a race on the track is on; a finished race is followed by a new one on the same
    // track, as after the result screen (three stars would move the player on).
    bool ReachRacing(int track) {
        steer = true;
        for (long i = 0; i < 20000; ++i) {
            auto* gc = drift::GameController::Instance();
            if (gc && gc->userData() && gc->RideInitComplete && gc->userData()->currentTrack() != track) {
                Restart(gc, track);
                continue;
            }
            if (Racing()) return true;
            if (gc && gc->currentState() == drift::GameState::RaceFinished) {
                if (gc->playerCar() && gc->playerCar()->Place() == 13) ++crashes;
                ++races;
                Restart(gc, track);
                continue;
            }
            Frame();
        }
        return false;
    }
};

// Per-frame figures of a run of frames: wall time and heap allocations.
struct FrameSamples {
    std::vector<double> us;
    std::vector<double> allocations;
    void Reserve(size_t n) {
        us.reserve(n);
        allocations.reserve(n);
    }
    template <class F> void Measure(F&& frame) {
        uint64_t a0 = engine::AllocationCounter::Count();
        auto start = std::chrono::steady_clock::now();
        frame();
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        allocations.push_back(double(engine::AllocationCounter::Count() - a0));
    }
    static double At(std::vector<double> v, double q) {
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
    }
    void Report(benchmark::State& state) const {
        if (us.empty()) return;
        double median = At(us, 0.5);
        state.counters["median_us"] = median;
        state.counters["p90_us"] = At(us, 0.9);
        state.counters["max_us"] = At(us, 1.0);
        // Game time runs 1/60 s a frame: how much faster than life the simulation goes.
        state.counters["x_real_time"] = (1e6 / 60) / median;
        state.counters["allocs_median"] = At(allocations, 0.5);
        state.counters["allocs_p90"] = At(allocations, 0.9);
    }
};

// The start-up of the booted game, once per process (the benchmark runner repeats processes).
void BM_StartUp(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(BootedGame::Get().frame);
    state.counters["startup_ms"] = BootedGame::Get().startUpMs;
}
BENCHMARK(BM_StartUp)->Iterations(1)->Unit(benchmark::kMillisecond);

// One whole frame of the garage waiting for the first press.
void BM_GarageFrame(benchmark::State& state) {
    BootedGame& game = BootedGame::Get();
    FrameSamples samples;
    samples.Reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        if (!BootedGame::GarageReady()) {
            state.PauseTiming();
            bool ready = game.ReachGarage(1);
            state.ResumeTiming();
            if (!ready) {
                state.SkipWithError("no garage on track 1");
                break;
            }
        }
        samples.Measure([&] { game.Frame(); });
    }
    samples.Report(state);
}
BENCHMARK(BM_GarageFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// One whole frame (input, physics, components, rendering without a window) while the car races on
// the track of the argument.
void BM_RaceFrame(benchmark::State& state) {
    const int track = int(state.range(0));
    BootedGame& game = BootedGame::Get();
    const int racesBefore = game.races, crashesBefore = game.crashes;
    FrameSamples samples;
    samples.Reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        if (!BootedGame::Racing() || drift::GameController::Instance()->userData()->currentTrack() != track) {
            state.PauseTiming();
            bool racing = game.ReachRacing(track);
            state.ResumeTiming();
            if (!racing) {
                state.SkipWithError("no race started");
                break;
            }
        }
        samples.Measure([&] { game.Frame(); });
    }
    samples.Report(state);
    state.counters["races"] = game.races - racesBefore + 1; // races the measured frames came from
    state.counters["crashes"] = game.crashes - crashesBefore;
}
BENCHMARK(BM_RaceFrame)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Arg(1)->Arg(26)->Arg(60);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    BootedGame::Release();
    benchmark::Shutdown();
    return 0;
}
