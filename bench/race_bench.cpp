// The race spline's queries, a whole track generation and a racing frame of the booted game, on the
// real content. The racing frame runs with the full field of bots and with none, in the same run.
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
#include "engine/platform/DesktopServices.h"
#include "engine/render/RenderStartup.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/RegisterUIComponents.h"
#include "engine/ui/UISystem.h"
#include "game/app/GameComponents.h"
#include "game/app/states/MainState.h"
#include "game/app/states/States.h"
#include "game/cars/Car.h"
#include "game/cars/CarBot.h"
#include "game/design_data/DesignRecords.h"
#include "game/progress/UserDataController.h"
#include "game/race/BezierSpline.h"
#include "game/race/GameController.h"
#include "game/race/RaceComponents.h"
#include "game/race/TrackBuilder.h"
#include "game/race/TrackGenerator.h"
#include "game/race/TrackPartHolder.h"
#include "game/ui/ButtonLocator.h"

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
// player is track 1.
struct BootedGame {
    engine::ScriptedInput input;
    engine::UISystem ui;
    std::filesystem::path dataDir;
    long frame = 0;
    long readyFrame = -1;
    int races = 0;
    int crashes = 0; // races that ended with the car dead or against a wall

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
        config.programName = "driftrails";
        config.headless = true;
        config.hasSeed = true;
        config.seed = 11;
        config.dataDir = dataDir;
        config.assetsDir = DRIFT_SOURCE_ASSETS;
        auto& app = engine::Application::Get();
        app.Init(config);
        engine::DesktopServicesConfig services;
        services.dataDir = dataDir;
        engine::InstallDesktopServices(std::move(services));
        RegisterComponents();
        engine::StartHeadlessRendering(app);
        app.AddSystem(&engine::PhysicsSystem::Get());
        ui.SetRenderingEnabled(false);
        app.AddSystem(&ui);
        input.SetPolicy([this](long f, engine::Vector2& position) {
            auto* gc = drift::GameController::Instance();
            if (!gc || !gc->RideInitComplete || gc->currentState() == drift::GameState::RaceFinished) {
                readyFrame = -1;
                return false;
            }
            if (readyFrame < 0) readyFrame = f;
            long sinceReady = f - readyFrame - 30;
            if (sinceReady < 0) return false;
            // A new player: the privacy dialog first, then the ride button, then the steering area.
            if (sinceReady < 10) {
                auto accept = drift::ButtonLocator::ScreenCenterOf("AcceptButton");
                if (accept) position = *accept;
                return accept && sinceReady < 2;
            }
            position = {engine::Input::screenWidth() * 0.6f, engine::Input::screenHeight() * 0.3f};
            if (auto ride = drift::ButtonLocator::ScreenCenterOf("HoldToRideButton")) position = *ride;
            return (sinceReady - 10) % 75 < 4;
        });
        app.SetScriptedInput(&input);
        engine::SceneManager::LoadScene(config.firstScene);
    }

    ~BootedGame() {
        auto& app = engine::Application::Get();
        app.SetScriptedInput(nullptr);
        app.Shutdown();
        app.RemoveSystem(&ui);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    static bool Racing() {
        auto* gc = drift::GameController::Instance();
        return gc && gc->currentState() == drift::GameState::Racing;
    }
    void Frame() {
        engine::Application::Get().Frame(1.0 / 60);
        ++frame;
    }
    // Frames until a race on track 1 is on; a finished race is followed by a new one, as after the
    // result screen, with the player kept on track 1 (three stars would move them on).
    bool ReachRacing() {
        for (long i = 0; i < 20000; ++i) {
            auto* gc = drift::GameController::Instance();
            if (Racing()) return gc->userData() && gc->userData()->currentTrack() == 1;
            if (gc && gc->currentState() == drift::GameState::RaceFinished) {
                if (gc->playerCar() && gc->playerCar()->Place() == 13) ++crashes;
                if (gc->userData()) gc->userData()->setCurrentTrack(1);
                drift::States::TryRestart<drift::MainState>();
                ++races;
                // The old race lingers for a few frames while the state restarts.
                for (int j = 0; j < 600 && drift::GameController::Instance() == gc &&
                                gc->currentState() == drift::GameState::RaceFinished;
                     ++j)
                    Frame();
                continue;
            }
            Frame();
        }
        return false;
    }
};

// Bots alive in the race now: spawned, not yet gone.
int LiveBots() {
    auto* gc = drift::GameController::Instance();
    if (!gc) return 0;
    int n = 0;
    for (const auto& b : gc->carBotInstances)
        if (drift::CarBot* bot = b.get(); bot && !bot->gameObject()->destroyQueued()) ++n;
    return n;
}

// The bench's own switch for a race without traffic: a track record naming no bot settings places no
// bot, and those already placed before the start are removed. The game's code runs unchanged.
void ClearTraffic() {
    auto* gc = drift::GameController::Instance();
    if (!gc) return;
    gc->currentTrackGenerationData().botSettingsId.clear();
    for (const auto& b : gc->carBotInstances)
        if (drift::CarBot* bot = b.get()) engine::World::Get().Destroy(bot->gameObject());
}

// One whole frame (input, physics, components, rendering without a window) while the car races, with
// the full field of bots (bots:1) or with none (bots:0), the two in the same run. Only the frame
// itself is timed; the switch and the counting sit outside it.
void BM_RaceFrame(benchmark::State& state) {
    const bool traffic = state.range(0) != 0;
    BootedGame& game = BootedGame::Get();
    const int racesBefore = game.races, crashesBefore = game.crashes;
    std::vector<double> frameTimes;
    std::vector<int> liveBots;
    frameTimes.reserve(size_t(state.max_iterations));
    liveBots.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        if (!BootedGame::Racing()) {
            state.PauseTiming();
            bool racing = game.ReachRacing();
            state.ResumeTiming();
            if (!racing) {
                state.SkipWithError("no race on track 1 started");
                break;
            }
        }
        if (!traffic && !drift::GameController::Instance()->currentTrackGenerationData().botSettingsId.empty())
            ClearTraffic();
        auto start = std::chrono::steady_clock::now();
        game.Frame();
        frameTimes.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        liveBots.push_back(LiveBots());
    }
    if (frameTimes.empty()) return;
    std::sort(frameTimes.begin(), frameTimes.end());
    std::sort(liveBots.begin(), liveBots.end());
    auto at = [&](double q) { return frameTimes[std::min(frameTimes.size() - 1, size_t(q * double(frameTimes.size())))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
    state.counters["max_us"] = frameTimes.back();
    state.counters["bots_median"] = liveBots[liveBots.size() / 2];
    state.counters["bots_max"] = liveBots.back();
    state.counters["races"] = game.races - racesBefore + 1; // races the measured frames came from
    state.counters["crashes"] = game.crashes - crashesBefore;
    std::printf("race frame, %s: median %.1f us, p90 %.1f us, live bots median %d, max %d\n",
                traffic ? "full field of bots" : "no bots", at(0.5), at(0.9), liveBots[liveBots.size() / 2],
                liveBots.back());
}
BENCHMARK(BM_RaceFrame)->ArgName("bots")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(3000);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    BootedGame::Release();
    benchmark::Shutdown();
    return 0;
}
