// Frame time of the whole Sandbox scene (physics, scripts, the 3D frame with its render target,
// particles and skid marks, the UI overlay, present) scaled to about 50k triangles at 540x960 on
// SDL's offscreen driver, against the bare draw of the same indexed meshes the main camera sees:
// one program, uniforms and glDrawElements per mesh, near to far, nothing else. Both end with
// glFinish, so llvmpipe's work is inside.
// Counters: p50_ms, p99_ms, triangles, draws. The ratio (frame_over_bare, of the medians) comes
// from a third run that alternates the two, so both see the same load on a shared machine.
#include <GLES3/gl3.h>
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

struct BareItem {
    GLuint vao;
    GLsizei indexCount;
    Matrix4x4 model;
    float normalMatrix[9];
    Color color;
    bool mirrored;
};

struct Bench {
    UISystem ui;
    GLuint program = 0;
    GLint uModel = -1, uNormal = -1, uViewProj = -1, uCam = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1,
          uFogColor = -1, uFogParams = -1, uColor = -1;
    std::vector<BareItem> items;
    long bareTriangles = 0;
};

GLuint CompileStage(GLenum stage, const std::string& src) {
    GLuint s = glCreateShader(stage);
    const char* t = src.c_str();
    glShaderSource(s, 1, &t, nullptr);
    glCompileShader(s);
    return s;
}

// The bare path: the main camera's visible mesh renderers, uploaded once more in the same layout.
void PrepareBareDraw(Bench& b) {
    const Shader::Desc& d = Shader::Find("Standard")->desc();
    b.program = glCreateProgram();
    glAttachShader(b.program, CompileStage(GL_VERTEX_SHADER, d.vertexSource));
    glAttachShader(b.program, CompileStage(GL_FRAGMENT_SHADER, d.fragmentSource));
    glLinkProgram(b.program);
    auto loc = [&](const char* n) { return glGetUniformLocation(b.program, n); };
    b.uModel = loc("uModel");
    b.uNormal = loc("uNormalMatrix");
    b.uViewProj = loc("uViewProj");
    b.uCam = loc("uCameraPos");
    b.uLightDir = loc("uLightDir");
    b.uLightColor = loc("uLightColor");
    b.uAmbient = loc("uAmbient");
    b.uFogColor = loc("uFogColor");
    b.uFogParams = loc("uFogParams");
    b.uColor = loc("_Color");

    Camera* cam = Camera::main();
    Frustum f = Frustum::FromMatrix(cam->viewProjectionMatrix());
    std::map<const Mesh*, std::pair<GLuint, GLsizei>> uploaded;
    std::vector<std::pair<float, BareItem>> found;
    for (Renderer* r : Renderer::All()) {
        auto* mr = dynamic_cast<MeshRenderer*>(r);
        if (!mr || !mr->mesh() || !f.Intersects(mr->bounds())) continue;
        const Mesh* m = mr->mesh().get();
        auto it = uploaded.find(m);
        if (it == uploaded.end()) {
            GLuint vao, buffers[2];
            glGenVertexArrays(1, &vao);
            glBindVertexArray(vao);
            glGenBuffers(2, buffers);
            glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m->vertices().size() * sizeof(MeshVertex)), m->vertices().data(),
                         GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices().size() * sizeof(uint32_t)),
                         m->indices().data(), GL_STATIC_DRAW);
            const GLsizei stride = sizeof(MeshVertex);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(24));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(28));
            it = uploaded.emplace(m, std::make_pair(vao, GLsizei(m->indices().size()))).first;
        }
        BareItem item{it->second.first, it->second.second, mr->transform()->localToWorldMatrix(), {}, {}, false};
        Matrix4x4 inv = item.model.inverse();
        for (int c = 0; c < 3; ++c)
            for (int rr = 0; rr < 3; ++rr) item.normalMatrix[c * 3 + rr] = inv.m[rr][c];
        item.color = mr->sharedMaterial() ? mr->sharedMaterial()->color() : Color::white();
        item.mirrored = item.model.determinant3x3() < 0;
        b.bareTriangles += item.indexCount / 3;
        found.push_back({(mr->bounds().center - cam->transform()->position()).magnitude(), item});
    }
    // Near first, as the frame draws its opaque meshes, so early depth rejection is the same.
    std::stable_sort(found.begin(), found.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (auto& [distance, item] : found) b.items.push_back(item);
    glBindVertexArray(0);
}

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
        PrepareBareDraw(*b);
        return b;
    }();
    return *bench;
}

void BareDraw(Bench& b) {
    Camera* cam = Camera::main();
    Matrix4x4 vp = cam->viewProjectionMatrix();
    Vector3 cp = cam->transform()->position();
    Light* light = Light::Main();
    Vector3 ld = light->direction();
    Color lc = light->color * light->intensity, amb = RenderSettings::ambientLight(), fog = RenderSettings::fogColor();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glClearColor(fog.r, fog.g, fog.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glUseProgram(b.program);
    glUniformMatrix4fv(b.uViewProj, 1, GL_FALSE, vp.data());
    glUniform3f(b.uCam, cp.x, cp.y, cp.z);
    glUniform3f(b.uLightDir, ld.x, ld.y, ld.z);
    glUniform3f(b.uLightColor, lc.r, lc.g, lc.b);
    glUniform3f(b.uAmbient, amb.r, amb.g, amb.b);
    glUniform3f(b.uFogColor, fog.r, fog.g, fog.b);
    glUniform3f(b.uFogParams, RenderSettings::fogStartDistance(), RenderSettings::fogEndDistance(), 1);
    for (const BareItem& it : b.items) {
        glFrontFace(it.mirrored ? GL_CCW : GL_CW);
        glUniformMatrix4fv(b.uModel, 1, GL_FALSE, it.model.data());
        glUniformMatrix3fv(b.uNormal, 1, GL_FALSE, it.normalMatrix);
        glUniform4f(b.uColor, it.color.r, it.color.g, it.color.b, it.color.a);
        glBindVertexArray(it.vao);
        glDrawElements(GL_TRIANGLES, it.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
}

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
    state.counters["triangles"] = double(b.bareTriangles);
    state.counters["draws"] = double(b.items.size());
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
