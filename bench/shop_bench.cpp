// The car shop in the booted game with real rendering (SDL's offscreen driver, as a phone-sized
// 540x960 window): how long the shop takes from leaving the garage to being shown, and one frame of
// the shop while the carousel is swiped through every car; the frames after new letters first show
// (a car's name and price the first time the panel turns to it, and any text with unseen glyphs).
#include <benchmark/benchmark.h>


#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/app/states/MainState.h"
#include "game/app/states/ShopState.h"
#include "game/app/states/States.h"
#include "game/race/GameController.h"
#include "game/ui/CarScroller.h"
#include "game/ui/ShopCanvas.h"
#include "game/ui/ShopPanel.h"

#include "BootedGame.h"

namespace {

using Clock = std::chrono::steady_clock;

struct BootedGame {
    engine::UISystem ui;
    benchgame::BenchApp boot{"shop-bench", 5, true, ui};
    bool shopLoaded = false;

    static std::unique_ptr<BootedGame>& Slot() {
        static std::unique_ptr<BootedGame> game;
        return game;
    }
    static BootedGame& Get() {
        if (!Slot()) Slot() = std::make_unique<BootedGame>();
        return *Slot();
    }

    BootedGame() {
        drift::ShopCanvas::onShopGUILoaded.Subscribe([this] { shopLoaded = true; });
        engine::SceneManager::LoadScene(boot.config.firstScene);
        if (!Until(GarageIsUp, 4000)) std::fprintf(stderr, "the garage never came up\n");
    }
    ~BootedGame() { boot.Stop(ui); }

    static void Frame() { engine::Application::Get().Frame(1.0 / 60); }
    template <class F> static bool Until(F done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    static bool GarageIsUp() {
        auto* gc = drift::GameController::Instance();
        return gc && gc->RideInitComplete;
    }
    // Leaves the garage (or the shop an earlier benchmark left open) for a freshly loaded shop;
    // false when the shop never showed.
    bool EnterShop(int& frames) {
        if (engine::World::Get().FindObjectOfType<drift::ShopPanel>()) BackToGarage();
        shopLoaded = false;
        drift::States::Change<drift::ShopState>();
        frames = 0;
        while (!shopLoaded && frames < 2000) {
            Frame();
            ++frames;
        }
        return shopLoaded;
    }
    void BackToGarage() {
        drift::States::Change<drift::MainState>();
        Frame();
        Until(GarageIsUp, 4000);
    }
};

// From the cars button (the state change) to the frame the shop is shown, loading screen gone.
void BM_ShopLoad(benchmark::State& state) {
    BootedGame& game = BootedGame::Get();
    int frames = 0;
    for (auto _ : state) {
        if (!game.EnterShop(frames)) {
            state.SkipWithError("the shop never showed");
            break;
        }
        state.PauseTiming();
        game.BackToGarage();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_ShopLoad)->Unit(benchmark::kMillisecond)->Iterations(3);

double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// Wall time of each of the next frames: a frame that waits for the GPU spends it with the CPU idle.
std::vector<double> TimeFrames(int frames) {
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        auto start = Clock::now();
        BootedGame::Frame();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return times;
}

// The next-car button pressed once per car, each car shown for the first time (so this runs before
// the sweep below): the slowest frame of each glide, whose texts bring letters and digits not
// drawn before.
void BM_ShopFirstTurnToCar(benchmark::State& state) {
    BootedGame& game = BootedGame::Get();
    int frames = 0;
    if (!game.EnterShop(frames)) {
        state.SkipWithError("the shop never showed");
        return;
    }
    auto* panel = engine::World::Get().FindObjectOfType<drift::ShopPanel>();
    if (!panel || panel->sortedCars.size() < 2) {
        state.SkipWithError("no shop panel with cars");
        return;
    }
    TimeFrames(60); // settled on the first car
    std::vector<double> slowest;
    for (auto _ : state) {
        slowest.clear();
        for (size_t car = 1; car < panel->sortedCars.size(); ++car) {
            panel->OnNextCarButtonClick();
            auto times = TimeFrames(45);
            slowest.push_back(*std::max_element(times.begin(), times.end()));
        }
    }
    state.counters["cars"] = double(slowest.size() + 1);
    state.counters["median_slowest_ms"] = Percentile(slowest, 0.5);
    state.counters["max_slowest_ms"] = Percentile(slowest, 1);
}
BENCHMARK(BM_ShopFirstTurnToCar)->Unit(benchmark::kMillisecond)->Iterations(1);

// The car name set to eight letters never drawn before (Latin extended, Greek, Cyrillic), one
// frame timed, then a frame with nothing new for comparison.
void BM_NewGlyphsFrame(benchmark::State& state) {
    BootedGame& game = BootedGame::Get();
    int frames = 0;
    if (!game.EnterShop(frames)) {
        state.SkipWithError("the shop never showed");
        return;
    }
    auto* panel = engine::World::Get().FindObjectOfType<drift::ShopPanel>();
    engine::Text* name = panel ? panel->carNameText.get() : nullptr;
    if (!name) {
        state.SkipWithError("no car name text");
        return;
    }
    TimeFrames(60);
    char32_t next = 0x100; // all below U+0800: two bytes each
    std::vector<double> fresh, same;
    for (auto _ : state) {
        std::string text;
        for (int i = 0; i < 8; ++i) {
            if (next == 0x180) next = 0x391;
            if (next == 0x3CA) next = 0x410;
            char32_t cp = next++;
            text += char(0xC0 | (cp >> 6));
            text += char(0x80 | (cp & 0x3F));
        }
        name->SetText(text);
        fresh.push_back(TimeFrames(1).front());
        same.push_back(TimeFrames(1).front());
    }
    state.counters["new_glyphs_median_ms"] = Percentile(fresh, 0.5);
    state.counters["new_glyphs_max_ms"] = Percentile(fresh, 1);
    state.counters["unchanged_median_ms"] = Percentile(same, 0.5);
}
BENCHMARK(BM_NewGlyphsFrame)->Unit(benchmark::kMillisecond)->Iterations(40);

// One whole frame of the shop (input, components, the 3D row and the panel drawn) while the scroll
// bar sweeps from the first car to the last and back.
void BM_ShopFrame(benchmark::State& state) {
    BootedGame& game = BootedGame::Get();
    int frames = 0;
    if (!game.EnterShop(frames)) {
        state.SkipWithError("the shop never showed");
        return;
    }
    auto* panel = engine::World::Get().FindObjectOfType<drift::ShopPanel>();
    auto* scroller = engine::World::Get().FindObjectOfType<drift::CarScroller>();
    engine::Scrollbar* bar = panel ? panel->scrollToFollow.get() : nullptr;
    if (!bar || !scroller) {
        state.SkipWithError("no shop panel");
        return;
    }
    std::vector<double> times;
    long i = 0;
    for (auto _ : state) {
        scroller->draggedByUser = true; // the bar is moved as a finger would
        bar->SetValue(0.5f - 0.5f * std::cos(float(i++) * 0.01f));
        auto start = Clock::now();
        BootedGame::Frame();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    if (times.empty()) return;
    state.counters["first_us"] = times.front();
    state.counters["slowest_at"] = double(std::max_element(times.begin(), times.end()) - times.begin());
    std::sort(times.begin(), times.end());
    auto at = [&](double q) { return times[std::min(times.size() - 1, size_t(q * double(times.size())))]; };
    state.counters["median_us"] = at(0.5);
    state.counters["p90_us"] = at(0.9);
    state.counters["max_us"] = times.back();
}
BENCHMARK(BM_ShopFrame)->Unit(benchmark::kMicrosecond)->Iterations(600);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    BootedGame::Slot().reset();
    benchmark::Shutdown();
    return 0;
}
