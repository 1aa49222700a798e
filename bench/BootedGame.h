// The booted game the frame benchmarks run, and how they sample frames.
#pragma once
#include "engine/core/AllocationCounter.h"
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
#include "game/progress/UserDataController.h"
#include "game/race/GameController.h"
#include "game/ui/ButtonLocator.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

namespace benchgame {

// Road parts carry renderers and colliders too, so every layer's components are registered.
inline void RegisterComponents() {
    static bool registered = false;
    if (registered) return;
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterUIComponents();
    drift::RegisterGameComponents();
    registered = true;
}

// The program's start-up on a fresh data directory `driftrails-NAME-PID` with the real content,
// headless or rendering into SDL's offscreen window, with `ui` as the interface system; `config` is
// what it started with, and the caller loads the first scene. Stop() undoes it.
struct BenchApp {
    std::filesystem::path dataDir;
    engine::AppConfig config;

    BenchApp(const char* name, unsigned seed, bool rendered, engine::UISystem& ui) {
        namespace fs = std::filesystem;
        dataDir = fs::temp_directory_path() / ("driftrails-" + std::string(name) + "-" + std::to_string(::getpid()));
        fs::remove_all(dataDir);
        config.programName = "driftrails";
        config.headless = !rendered;
        config.hasSeed = true;
        config.seed = seed;
        config.dataDir = dataDir;
        config.assetsDir = DRIFT_SOURCE_ASSETS;
        auto& app = engine::Application::Get();
        app.Init(config);
        engine::DesktopServicesConfig services;
        services.dataDir = dataDir;
        engine::InstallDesktopServices(std::move(services));
        RegisterComponents();
        if (rendered) {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            if (!engine::StartDesktopRendering(app, config.windowWidth, config.windowHeight)) {
                std::fprintf(stderr, "no GL ES 3 window\n");
                std::exit(1);
            }
        } else {
            engine::StartHeadlessRendering(app);
        }
        app.AddSystem(&engine::PhysicsSystem::Get());
        ui.SetRenderingEnabled(rendered);
        app.AddSystem(&ui);
    }
    void Stop(engine::UISystem& ui) {
        auto& app = engine::Application::Get();
        app.SetScriptedInput(nullptr);
        app.Shutdown();
        app.RemoveSystem(&ui);
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
};

// The game booted the way the program boots (fresh data directory, first scene, real content;
// headless, or rendering into SDL's offscreen window), steered like a player: a press every 75 frames once
// the ride is ready. Race 1 of a new player is track 1; another track is reached by setting the player's
// track and restarting the main state, as the result screen does.
struct BootedGame {
    engine::ScriptedInput input;
    engine::UISystem ui;
    std::unique_ptr<BenchApp> boot;
    long frame = 0;
    long readyFrame = -1;
    int races = 0;
    int crashes = 0;      // races that ended with the car dead or against a wall
    bool steer = true;    // false: the garage stays idle
    double startUpMs = 0; // from loading the first scene to the garage being ready

    // Torn down by main() before the process exits: singletons first used during the race would
    // otherwise be gone before the game's quit path runs.
    static std::unique_ptr<BootedGame>& Slot() {
        static std::unique_ptr<BootedGame> game;
        return game;
    }
    static BootedGame& Get(bool rendered = false) {
        if (!Slot()) Slot() = std::make_unique<BootedGame>(rendered);
        return *Slot();
    }
    static void Release() { Slot().reset(); }

    explicit BootedGame(bool rendered) {
        auto start = std::chrono::steady_clock::now();
        boot = std::make_unique<BenchApp>("bench", 11, rendered, ui);
        auto& app = engine::Application::Get();
        input.SetPolicy([this](long f, engine::Vector2& position) {
            auto* gc = drift::GameController::Instance();
            if (!steer || !gc || !gc->RideInitComplete ||
                gc->currentState() == drift::GameState::RaceFinished) {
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
            const bool press = (sinceReady - 10) % 75 < 4;
            position = {engine::Input::screenWidth() * 0.6f, engine::Input::screenHeight() * 0.3f};
            // The ride button is looked for only in the garage and only for a press: the search
            // walks the world and is no part of the frame being measured.
            if (press && gc->currentState() == drift::GameState::Prestart)
                if (auto ride = drift::ButtonLocator::ScreenCenterOf("HoldToRideButton")) position = *ride;
            return press;
        });
        app.SetScriptedInput(&input);
        engine::SceneManager::LoadScene(boot->config.firstScene);
        // The scripted waits of the start-up pass in game time, which costs nothing here: what is
        // left is the work.
        steer = false;
        while (!GarageReady() && frame < 5000)
            Frame();
        startUpMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        steer = true;
    }

    ~BootedGame() { boot->Stop(ui); }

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
        for (int j = 0; j < 600 && drift::GameController::Instance() == gc; ++j)
            Frame();
    }
    // Frames until the garage of the track is ready.
    bool ReachGarage(int track) {
        steer = false;
        for (long i = 0; i < 20000; ++i) {
            auto* gc = drift::GameController::Instance();
            if (gc && gc->RideInitComplete && gc->userData()) {
                if (gc->currentState() == drift::GameState::Prestart &&
                    gc->userData()->currentTrack() == track)
                    return true;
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
        us.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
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

// Bots alive in the race now: spawned, not yet gone.
inline int LiveBots() {
    auto* gc = drift::GameController::Instance();
    if (!gc) return 0;
    int n = 0;
    for (const auto& b : gc->carBotInstances)
        if (drift::CarBot* bot = b.get(); bot && !bot->gameObject()->destroyQueued()) ++n;
    return n;
}

// The bench's own switch for a race without traffic: a track record naming no bot settings places no
// bot, and those already placed before the start are removed. The game's code runs unchanged.
inline void ClearTraffic() {
    auto* gc = drift::GameController::Instance();
    if (!gc) return;
    gc->currentTrackGenerationData().botSettingsId.clear();
    for (const auto& b : gc->carBotInstances)
        if (drift::CarBot* bot = b.get()) engine::World::Get().Destroy(bot->gameObject());
}

} // namespace benchgame
