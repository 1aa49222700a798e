// The rendered game on SDL's offscreen window (540x960, the UI on top): a race frame against the
// bare draw of exactly the meshes the main camera saw in that frame (its layers and frustum), the
// two alternating so both see the same load on a shared machine; and the longest frame while a new
// road is built. Every timed draw ends with glFinish, so the software rasteriser's work is inside.
#include "BareDraw.h"
#include "BootedGame.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

#include <GLES3/gl3.h>
#include <ctime>

namespace {

using benchgame::BootedGame;
using benchgame::FrameSamples;

constexpr int kWidth = 540, kHeight = 960;

benchdraw::BareDraw& Bare() {
    static benchdraw::BareDraw* bare = [] {
        auto* b = new benchdraw::BareDraw();
        b->Prepare();
        return b;
    }();
    return *bare;
}

template <class F> double TimedMs(F&& draw) {
    auto t0 = std::chrono::steady_clock::now();
    draw();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_RaceRenderedFrameAgainstBare(benchmark::State& state) {
    const int track = int(state.range(0));
    BootedGame& game = BootedGame::Get(true);
    std::vector<double> frame, bare, allocations;
    double draws = 0, bareDraws = 0;
    for (auto _ : state) {
        if (!BootedGame::Racing() || drift::GameController::Instance()->userData()->currentTrack() != track) {
            state.PauseTiming();
            bool racing = game.ReachRacing(track);
            Bare().Forget();
            state.ResumeTiming();
            if (!racing) {
                state.SkipWithError("no race started");
                break;
            }
        }
        uint64_t a0 = engine::AllocationCounter::Count();
        frame.push_back(TimedMs([&] { game.Frame(); }));
        allocations.push_back(double(engine::AllocationCounter::Count() - a0));
        engine::Camera* cam = engine::Camera::main();
        if (!cam) continue;
        Bare().Collect(*cam);
        bare.push_back(TimedMs([&] { Bare().Draw(*cam, kWidth, kHeight); }));
        draws += engine::RenderSystem::Get().stats().drawCalls;
        bareDraws += double(Bare().draws());
        state.SetIterationTime((frame.back() + bare.back()) / 1000);
    }
    if (frame.empty() || bare.empty()) return;
    double f = FrameSamples::At(frame, 0.5), b = FrameSamples::At(bare, 0.5);
    state.counters["frame_p50_ms"] = f;
    state.counters["frame_max_ms"] = FrameSamples::At(frame, 1.0);
    state.counters["bare_p50_ms"] = b;
    state.counters["bare_over_frame"] = b / f;
    state.counters["draws"] = draws / double(bare.size());
    state.counters["bare_draws"] = bareDraws / double(bare.size());
    state.counters["allocs_median"] = FrameSamples::At(allocations, 0.5);
    state.counters["allocs_p90"] = FrameSamples::At(allocations, 0.9);
}
BENCHMARK(BM_RaceRenderedFrameAgainstBare)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->Arg(1)
    ->Arg(26);

// The CPU time of the whole process, every thread (the software rasteriser's too): the work a frame
// asks for, which a busy machine stretches in wall time but does not change.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Each iteration builds the road of another track in the garage, as after a race; the figures are
// the median and the worst over the builds of each build's longest frame, and the process CPU time
// of the build frames (median and worst frame).
void BM_RoadBuildLongestFrame(benchmark::State& state) {
    BootedGame& game = BootedGame::Get(true);
    std::vector<double> longest, cpu;
    int track = 2;
    for (auto _ : state) {
        auto* gc = drift::GameController::Instance();
        if (!gc) {
            state.SkipWithError("no race controller");
            break;
        }
        double worst = 0;
        game.steer = false;
        if (gc->userData()) gc->userData()->setCurrentTrack(track++);
        drift::States::TryRestart<drift::MainState>();
        for (int i = 0; i < 3000 && !(drift::GameController::Instance() != gc && BootedGame::GarageReady());
             ++i) {
            const double cpu0 = ProcessCpuMs();
            worst = std::max(worst, TimedMs([&] { game.Frame(); }));
            cpu.push_back(ProcessCpuMs() - cpu0);
        }
        longest.push_back(worst);
        state.SetIterationTime(worst / 1000);
    }
    Bare().Forget();
    if (longest.empty()) return;
    state.counters["longest_frame_ms"] = FrameSamples::At(longest, 1.0);
    state.counters["median_longest_ms"] = FrameSamples::At(longest, 0.5);
    state.counters["cpu_median_ms"] = FrameSamples::At(cpu, 0.5);
    state.counters["cpu_max_ms"] = FrameSamples::At(cpu, 1.0);
}
BENCHMARK(BM_RoadBuildLongestFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    BootedGame::Release();
    benchmark::Shutdown();
    return 0;
}
