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
#include "engine/core/AllocationCounter.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Physics.h"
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

#include "BootedGame.h"

namespace {

using benchgame::BootedGame;
using benchgame::FrameSamples;
using benchgame::RegisterComponents;

// Adds nothing to Component. Track generation and track building run as tasks started through
// StartTask, and this gives a bare GameObject something to start them on.
class TaskHost : public engine::Component {};

// The dictionaries are read and parsed on the first call and kept in a static, so the returned
// reference stays valid for later callers. Context relies on this when it stores the address in
// its dataHolder.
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

// Returns a copy of the first record whose id matches, or of the first record in the list when
// none does. The list must not be empty, because front() on an empty vector is undefined.
template <class T> T ForTrack(const std::vector<T>& list, const std::string& id) {
    for (const auto& s : list)
        if (s.id == id) return s;
    return list.front();
}

// Both ends of a level range are inclusive and the first matching range wins: a holder with minLvl
// 5 and maxLvl 9 takes 5, 9 and what lies between. A number outside every range gets the last
// holder.
const drift::TracksSettingsHolder& Holder(int n) {
    for (const auto& h : Data().trackSettingsByNum)
        if (h.minLvl <= n && n <= h.maxLvl) return h;
    return Data().trackSettingsByNum.back();
}

// Both lookups go in two steps: Holder turns the track number into a settings id, then ForTrack
// finds the record with that id. The lambdas capture nothing and read through Data(), so they stay
// usable after this function returns.
drift::TrackGenerationContext Context(int track) {
    drift::TrackGenerationContext c;
    c.dataHolder = &Data();
    c.currentTrack = track;
    c.getTrackSettingsByNum = [](int n) { return ForTrack(Data().tracksSettings, Holder(n).trackSettingsId); };
    c.getBotSettingsByTrackNum = [](int n) { return ForTrack(Data().trackBotsSettings, Holder(n).botSettingsId); };
    return c;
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
    // The task works on record and gen over many frames, and both are locals here, so the loop
    // below has to run until the task is done before the function may return.
    engine::TaskHandle h = host->StartTask(gen.Generate(record));
    while (!h.IsDone()) engine::Application::Get().Frame(1.0 / 60);
    return record;
}

// The race spline of a generated track (track 26: about 3 km), as the race uses it.
struct RaceRoad {
    // Set once, when Get first runs, and never refreshed. The component belongs to a GameObject in
    // the world, so the benchmarks using it must run before BM_GenerateTrack, which clears that
    // world.
    drift::BezierSpline* spline = nullptr;
    std::vector<engine::Vector3> targets; // decoration candidates: 12 to 80 units beside the road

    static RaceRoad& Get() {
        static RaceRoad road = [] {
            ResetWorld();
            auto* host = engine::GameObject::Create("Host")->AddComponent<TaskHost>();
            // A fixed seed makes the road and the 512 targets drawn further down repeatable, so
            // timings from separate runs refer to the same queries.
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
                // Turning the road's direction by 90 degrees about the vertical axis gives the
                // sideways direction at t.
                engine::Vector3 side = engine::Quaternion::Euler(0, 90, 0) * r.spline->GetDirection(t);
                // One draw sets the distance and another the side: a distance of 40 with a second
                // draw of 0.3 becomes -40, the opposite side from +40.
                float d = engine::Random::Range(12.f, 80.f) * (engine::Random::value() < 0.5f ? -1.f : 1.f);
                r.targets.push_back(r.spline->GetPoint(t) + side * d);
            }
            int mismatches = 0;
            // The comparison is exact, so even the smallest difference in t counts as a mismatch.
            // This check belongs to the set-up, which the benchmarks finish before their timed
            // loops begin.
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
    // Starts from target 0 and wraps after the last, the same order as BM_GetNearestT, so the two
    // timings cover the same points.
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
        // 144 km/h is 40 m/s, and a sixtieth of that is the distance asked for per frame.
        float dt = road.spline->GetDTByDist(t, 40.f / 60.f, 0.00005f);
        benchmark::DoNotOptimize(dt);
        // About 73 steps cross the whole road. Since 73 * 0.0137 is 1.0001, each pass starts
        // slightly further on than the one before and the positions do not simply repeat.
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
        // Each iteration builds from a new seed, so the figure is a mean over different tracks.
        // The seeds restart at 1 on every call of this function.
        engine::Random::Seed(seed++);
        benchmark::DoNotOptimize(GenerateTrack(track, host));
    }
    engine::World::Get().Clear();
}
BENCHMARK(BM_GenerateTrack)->Arg(1)->Arg(26)->Unit(benchmark::kMillisecond);

// The start-up of the booted game, once per process (the benchmark runner repeats processes).
void BM_StartUp(benchmark::State& state) {
    // The first Get boots the game, which is why the benchmark is held to one iteration: a second
    // would time only the access to a game already running.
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
                // SkipWithError does not leave the loop by itself, so the break has to follow it.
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
// the track of the first argument, with the full field of bots (bots:1) or with none (bots:0). Only
// the frame itself is timed; the switch and the counting sit outside it.
void BM_RaceFrame(benchmark::State& state) {
    const int track = int(state.range(0));
    const bool traffic = state.range(1) != 0;
    BootedGame& game = BootedGame::Get();
    // These counters belong to the shared game and carry over from earlier runs, so only their
    // growth during this run is reported.
    const int racesBefore = game.races, crashesBefore = game.crashes;
    FrameSamples samples;
    samples.Reserve(size_t(state.max_iterations));
    std::vector<double> liveBots, bulletUs;
    // Room for every iteration is set aside first, so the push_back calls between frames never
    // reallocate.
    liveBots.reserve(size_t(state.max_iterations));
    bulletUs.reserve(size_t(state.max_iterations));
    engine::Physics::SetTimingBullet(true);
    for (auto _ : state) {
        // True at the start, after a race has ended, and when the previous arguments left the game
        // on another track. Getting back into a race happens with the timer paused.
        if (!BootedGame::Racing() || drift::GameController::Instance()->userData()->currentTrack() != track) {
            state.PauseTiming();
            bool racing = game.ReachRacing(track);
            state.ResumeTiming();
            if (!racing) {
                state.SkipWithError("no race started");
                break;
            }
        }
        // Tested on every pass because a new race can begin inside the loop, bringing generation
        // data that names bot settings again.
        if (!traffic && !drift::GameController::Instance()->currentTrackGenerationData().botSettingsId.empty())
            benchgame::ClearTraffic();
        const double bullet0 = engine::Physics::bulletSeconds();
        samples.Measure([&] { game.Frame(); });
        // The difference between two readings of the Bullet clock, turned from seconds into
        // microseconds: 0.00025 s is stored as 250.
        bulletUs.push_back((engine::Physics::bulletSeconds() - bullet0) * 1e6);
        liveBots.push_back(benchgame::LiveBots());
    }
    engine::Physics::SetTimingBullet(false);
    samples.Report(state);
    // No samples exist when the first race could not be started, and the medians below need at
    // least one.
    if (liveBots.empty()) return;
    // Bullet's own step for the same bodies, timed inside the same frames.
    const double bullet = FrameSamples::At(bulletUs, 0.5);
    state.counters["bullet_median_us"] = bullet;
    // A ratio of medians, left out when Bullet's median is zero: a 2000 us frame over a 250 us
    // step gives 8.
    if (bullet > 0) state.counters["frame_over_bullet"] = FrameSamples::At(samples.us, 0.5) / bullet;
    state.counters["bots_median"] = FrameSamples::At(liveBots, 0.5);
    state.counters["bots_max"] = FrameSamples::At(liveBots, 1.0);
    state.counters["races"] = game.races - racesBefore + 1; // races the measured frames came from
    state.counters["crashes"] = game.crashes - crashesBefore;
}
// Three tracks with and without bots make six runs. The first list arrives as range(0), the second
// as range(1).
BENCHMARK(BM_RaceFrame)
    ->ArgNames({"track", "bots"})
    ->ArgsProduct({{1, 26, 60}, {1, 0}})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(3000);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    // The game is released explicitly once the last benchmark is over, rather than being left to
    // the destruction of statics after main.
    BootedGame::Release();
    benchmark::Shutdown();
    return 0;
}
