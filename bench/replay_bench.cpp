// Re-simulation speed: a recorded track-1 race played again headless, the engine booted once and
// reused between replays (what a verifying server does), and the first replay with the start-up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "BootedGame.h"
#include "engine/platform/MemoryPreferenceStorage.h"
#include "engine/platform/PreferenceStorage.h"
#include "game/replay/ReplaySession.h"
#include "game/replay/ReplayStore.h"

namespace {
namespace fs = std::filesystem;

struct Fixture {
    std::string replay;   // a track-1 race the real program recorded
    std::string document; // the design data it was recorded with
    // Declared before boot, which is constructed with it. Members are destroyed in reverse order,
    // so ui outlives boot.
    engine::UISystem ui;
    std::unique_ptr<benchgame::BenchApp> boot;
    double firstMs = 0;

    static Fixture& Get() {
        static Fixture f;
        return f;
    }

    Fixture() {
        // The process id keeps benchmarks running side by side out of each other's directory. The
        // remove_all below clears leftovers of an earlier process that had the same id.
        const fs::path dir = fs::temp_directory_path() / ("driftrails-replay-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        const std::string cmd = std::string(DRIFTRAILS_EXE) + " --headless --autoplay --seed 5 --ads none --data-dir " +
                                (dir / "data").string() + " --record " + (dir / "rec").string() + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "recording the race failed\n");
        replay = drift::ReplayStore::ReadFile(dir / "rec" / "race-001.drr", drift::ReplayCodec::MAX_BYTES).value_or("");
        document = drift::ReplayStore::ReadFile(fs::path(DRIFT_SOURCE_ASSETS) / "DB" / "dictionaries.json", 64 << 20)
                       .value_or("");
        fs::remove_all(dir);

        // The clock starts after the recording, so firstMs covers the boot, the first scene and
        // one replay, but not the race being recorded.
        const auto start = std::chrono::steady_clock::now();
        boot = std::make_unique<benchgame::BenchApp>("replay-bench", 1, false, ui);
        // Installed before the first scene loads, so preferences used from then on live in memory.
        engine::PreferenceStorage::SetCurrent(std::make_unique<engine::MemoryPreferenceStorage>());
        engine::SceneManager::LoadScene(boot->config.firstScene);
        if (!Play()) std::fprintf(stderr, "the first replay did not match\n");
        firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }

    // One replay in the booted game: true when it matched.
    bool Play() {
        drift::ReplaySession session;
        std::string why;
        if (!session.Add(replay, document, why)) {
            std::fprintf(stderr, "replay refused: %s\n", why.c_str());
            return false;
        }
        bool match = false;
        // The handler writes to the local match, which stays false if no verdict arrives before
        // the frame limit.
        session.onVerdict = [&](std::size_t, const drift::GameController*, const drift::ReplayVerdict& v) {
            match = v.kind == drift::ReplayVerdict::Kind::Match;
        };
        auto& app = engine::Application::Get();
        session.Install(app);
        // The limit is 36000 frames, ten minutes of play at 60 frames a second, so a replay that
        // never finishes cannot hang the benchmark.
        for (long i = 0; i < 60 * 60 * 10 && !session.done(); ++i) app.Frame(app.FrameClockDelta(1.0 / 60));
        // The application outlives this local session, so the session has to be detached before it
        // goes out of scope.
        session.Uninstall(app);
        return match;
    }
};

void BM_FirstReplayWithStartUp(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    // Reports the time the Fixture constructor already measured, converted from milliseconds
    // because SetIterationTime takes seconds. Nothing is replayed here.
    for (auto _ : state) state.SetIterationTime(f.firstMs / 1000);
    state.counters["ms"] = f.firstMs;
}
BENCHMARK(BM_FirstReplayWithStartUp)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReplayTrack1Race(benchmark::State& state) {
    // Fetched before the loop, so recording and booting stay out of the timing even when this
    // benchmark runs alone.
    Fixture& f = Fixture::Get();
    int matched = 0;
    for (auto _ : state) matched += f.Play() ? 1 : 0;
    // kIsRate divides the count by the measured time: 30 replays in 2 s are reported as 15.
    state.counters["races_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Equals the iteration count only when every replay matched; a lower figure means the speed
    // includes replays that failed.
    state.counters["matched"] = matched;
}
BENCHMARK(BM_ReplayTrack1Race)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The game goes before the process's statics do (its quit path still runs).
    if (Fixture::Get().boot) Fixture::Get().boot->Stop(Fixture::Get().ui);
    return 0;
}
