// The race spline's queries and a whole track generation, on the real content.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "game/design_data/DesignRecords.h"
#include "game/race/BezierSpline.h"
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

void ResetWorld() {
    engine::World::Get().Clear();
    engine::Time::Reset();
    drift::RegisterRaceComponents();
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

} // namespace

BENCHMARK_MAIN();
