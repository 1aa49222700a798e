// Frame time of the whole Sandbox scene (physics, scripts, the 3D frame with its render target,
// particles and skid marks, the UI overlay, present) scaled to about 50k triangles at 540x960 on
// SDL's offscreen driver, against the bare draw of the same indexed meshes the main camera sees:
// one program, uniforms and glDrawElements per mesh, near to far, nothing else. Both end with
// glFinish, so llvmpipe's work is inside.
// Counters: p50_ms, p99_ms, triangles, draws. The ratio (frame_over_bare, of the medians) comes
// from a third run that alternates the two, so both see the same load on a shared machine.
#include <GLES3/gl3.h>

#include "BareDraw.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderStartup.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Shader.h"
#include "engine/sandbox/SandboxComponents.h"
#include "engine/ui/RegisterUIComponents.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

constexpr int kWidth = 540, kHeight = 960;
constexpr int kPropRows = 12; // with the base set: about 50k triangles in the main view

// The scene file's objects, with the set's prop rows raised (the file itself stays light).
void BuildHeavySandbox(int propRows) {
    const std::string file = "Scenes/Sandbox.scene.json";
    json scene = json::parse(*Resources::LoadText("Scenes/Sandbox.scene"));
    for (json& o : scene["objects"]) {
        if (o.contains("template")) {
            auto t = Resources::LoadTemplate(o["template"].get<std::string>());
            GameObject* go = t->InstantiateAs(t->name());
            if (o.contains("transform") && o["transform"].contains("position"))
                go->transform()->setLocalPosition(ReadVector3(o["transform"]["position"], {file, "position"}));
        } else {
            for (json& c : o["components"])
                if (c.value("type", std::string()) == "SandboxSet") c["propRows"] = propRows;
            Template::Parse(o.dump(), "Scenes/Sandbox", file)->InstantiateAs(o["name"].get<std::string>());
        }
    }
}

struct Bench {
    UISystem ui;
    benchdraw::BareDraw bare;
};

Bench& Setup() {
    static Bench* bench = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Application& app = Application::Get();
        Resources::SetRoot(DRIFT_SOURCE_ASSETS);
        RegisterPhysicsComponents();
        RegisterRenderComponents();
        RegisterUIComponents();
        RegisterSandboxComponents();
        if (!StartDesktopRendering(app, kWidth, kHeight)) {
            std::fprintf(stderr, "no GL ES 3 window\n");
            std::exit(1);
        }
        auto* b = new Bench();
        app.AddSystem(&PhysicsSystem::Get());
        b->ui.SetRenderingEnabled(true);
        app.AddSystem(&b->ui);
        BuildHeavySandbox(kPropRows);
        for (int i = 0; i < 120; ++i) app.Frame(1.0 / 60); // the ball has landed, uploads are done
        b->bare.Prepare();
        b->bare.Collect(*Camera::main());
        return b;
    }();
    return *bench;
}

void BareDraw(Bench& b) { b.bare.Draw(*Camera::main(), kWidth, kHeight); }

template <class F> double Timed(F&& draw) {
    auto t0 = std::chrono::steady_clock::now();
    draw();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Percentile(std::vector<double> ms, int percent) {
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, ms.size() * size_t(percent) / 100)];
}

template <class F> void Measure(benchmark::State& state, F&& draw) {
    std::vector<double> ms;
    for (auto _ : state) {
        double s = Timed(draw);
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    state.counters["p50_ms"] = Percentile(ms, 50);
    state.counters["p99_ms"] = Percentile(ms, 99);
}

void Frame() { Application::Get().Frame(1.0 / 60); }

void BM_SandboxSceneFrame(benchmark::State& state) {
    Setup();
    Measure(state, Frame);
    state.counters["triangles"] = double(RenderSystem::Get().stats().triangles);
    state.counters["draws"] = RenderSystem::Get().stats().drawCalls;
}

void BM_SandboxBareDraw(benchmark::State& state) {
    Bench& b = Setup();
    Measure(state, [&] { BareDraw(b); });
    state.counters["triangles"] = double(b.bare.triangles);
    state.counters["draws"] = double(b.bare.draws());
}

void BM_SandboxFrameOverBare(benchmark::State& state) {
    Bench& b = Setup();
    std::vector<double> frame, bare;
    for (auto _ : state) {
        frame.push_back(Timed(Frame) * 1000);
        bare.push_back(Timed([&] { BareDraw(b); }) * 1000);
        state.SetIterationTime((frame.back() + bare.back()) / 1000);
    }
    double f = Percentile(frame, 50), d = Percentile(bare, 50);
    state.counters["frame_p50_ms"] = f;
    state.counters["bare_p50_ms"] = d;
    state.counters["frame_over_bare"] = f / d;
}

BENCHMARK(BM_SandboxSceneFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_SandboxBareDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_SandboxFrameOverBare)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(4);

} // namespace

BENCHMARK_MAIN();
