// What the garage screen and the race HUD cost each frame: laying out every canvas and building the
// interface's geometry (what the renderer then uploads and draws), on the booted game with the real
// panel templates.
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Application.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"
#include "game/race/GameController.h"
#include "game/ui/ButtonLocator.h"
#include "game/ui/GarageCanvas.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <vector>

#include "BootedGame.h"

namespace {

// The game booted headless on a fresh data directory; a new player accepts the privacy dialog and,
// when asked to, holds the ride button.
struct BootedGame {
    engine::ScriptedInput input;
    engine::UISystem ui;
    benchgame::BenchApp boot{"uibench", 3, false, ui};
    bool ride = false;

    static std::unique_ptr<BootedGame>& Slot() {
        static std::unique_ptr<BootedGame> game;
        return game;
    }
    static BootedGame& Get() {
        if (!Slot()) Slot() = std::make_unique<BootedGame>();
        return *Slot();
    }

    BootedGame() {
        input.SetPolicy([this](long frame, engine::Vector2& position) {
            if (frame % 8 >= 2) return false; // short presses with the finger up in between
            if (auto accept = drift::ButtonLocator::ScreenCenterOf("AcceptButton")) {
                position = *accept;
                return true;
            }
            if (!ride) return false;
            auto* gc = drift::GameController::Instance();
            if (gc && gc->currentState() != drift::GameState::Prestart) return false;
            auto button = drift::ButtonLocator::ScreenCenterOf("HoldToRideButton");
            if (button) position = *button;
            return button.has_value();
        });
        engine::Application::Get().SetScriptedInput(&input);
        engine::SceneManager::LoadScene(boot.config.firstScene);
    }
    ~BootedGame() { boot.Stop(ui); }
    void Frame() { engine::Application::Get().Frame(1.0 / 60); }
    template <class F> bool RunUntil(F done, int frames = 20000) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            Frame();
        }
        return false;
    }
    static bool InGarage() {
        auto* gc = drift::GameController::Instance();
        auto* canvas = engine::World::Get().FindObjectOfType<drift::GarageCanvas>();
        return gc && gc->currentState() == drift::GameState::Prestart && canvas && canvas->garageLoaded() &&
               !drift::ButtonLocator::ScreenCenterOf("AcceptButton");
    }
    static bool Racing(float seconds) {
        auto* gc = drift::GameController::Instance();
        static long since = -1;
        if (!gc || gc->currentState() != drift::GameState::Racing) return false;
        if (since < 0) since = engine::Time::frameCount();
        return engine::Time::frameCount() - since > long(seconds * 60);
    }
};

// With fromScratch every canvas is laid out and read again each time, as on a frame in which
// something in every canvas changed; otherwise only what changed is redone (an idle frame).
void MeasureInterface(benchmark::State& state, BootedGame& game, bool fromScratch) {
    size_t vertices = 0;
    std::vector<engine::Canvas*> canvases;
    for (auto _ : state) {
        if (fromScratch) {
            engine::Canvas::RootCanvasesInOrder(canvases);
            for (engine::Canvas* c : canvases) c->MarkDirty(engine::Canvas::kLayoutDirty | engine::Canvas::kTreeDirty);
        }
        game.ui.UpdateLayout();
        vertices = game.ui.BuildMesh().vertices.size();
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["vertices"] = double(vertices);
}

// The garage: top and bottom panels, three upgrade buttons, the car's multiplier.
void BM_GarageInterface(benchmark::State& state) {
    BootedGame& game = BootedGame::Get();
    if (!game.RunUntil(BootedGame::InGarage)) {
        state.SkipWithError("the garage never came up");
        return;
    }
    game.RunUntil([] { return false; }, 30); // the privacy dialog's fade and the last layout
    MeasureInterface(state, game, state.range(0) != 0);
}
BENCHMARK(BM_GarageInterface)->ArgName("from_scratch")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The race HUD: hearts, live score, pause button, the place badge and any trick messages.
void BM_RaceHudInterface(benchmark::State& state) {
    BootedGame& game = BootedGame::Get();
    game.ride = true;
    if (!game.RunUntil([] { return BootedGame::Racing(8); })) {
        state.SkipWithError("no race started");
        return;
    }
    MeasureInterface(state, game, state.range(0) != 0);
}
BENCHMARK(BM_RaceHudInterface)->ArgName("from_scratch")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    BootedGame::Slot().reset();
    benchmark::Shutdown();
    return 0;
}
