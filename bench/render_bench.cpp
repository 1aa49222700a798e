// Frame time of the render sandbox scaled to about 50k triangles at 540x960 (SDL's offscreen
// driver unless SDL_VIDEODRIVER says otherwise), against the bare draw of the same indexed meshes:
// one program, uniforms and glDrawElements per mesh in a fixed near-to-far order, without the
// frame's culling, sorting, state tracking, sky, particles, skid marks or render-target pass. Both end with glFinish, so the GPU's (llvmpipe's) work is inside.
// Counters: p50_ms, p99_ms, triangles, draws; the bare run adds frame_over_bare (median ratio).
#include <GLES3/gl3.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/GlBackend.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSandbox.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SdlWindow.h"
#include "engine/render/Shader.h"

using namespace engine;

namespace {

// The window, the input screen size and the bare draw's viewport all use this size, so both paths
// fill the same number of pixels.
constexpr int kWidth = 540, kHeight = 960;
constexpr int kPropRows = 12; // with the base sandbox: about 50k triangles in the main view

// One draw call of the bare path, copied out of the scene once in Setup. Transform and colour are
// not read again later, so an object that moves afterwards is still drawn where it stood.
struct BareItem {
    GLuint vao;
    GLsizei indexCount;
    Matrix4x4 model;
    // Comes from the inverse of the model matrix, because the model matrix itself would tilt
    // normals under uneven scale.
    float normalMatrix[9];
    Color color;
    bool mirrored;
};

// State shared by both benchmarks. It is created once and kept until the process ends, so the
// window's GL context outlives every handle stored here.
struct Bench {
    std::unique_ptr<SdlWindow> window;
    GLuint program = 0;
    // -1 is also what GL returns for a uniform the linked program lacks, and setting location -1
    // is silently ignored.
    GLint uModel = -1, uNormal = -1, uViewProj = -1, uCam = -1, uLightDir = -1, uLightColor = -1, uAmbient = -1,
          uFogColor = -1, uFogParams = -1, uColor = -1;
    std::vector<BareItem> items;
    std::vector<GLuint> buffers, vaos;
    long bareTriangles = 0;
    // Milliseconds. Stays 0 until BM_SandboxFrame has run, which BM_BareDraw checks before
    // dividing.
    double frameMedian = 0;
};

GLuint Compile(GLenum stage, const std::string& src) {
    GLuint s = glCreateShader(stage);
    const char* t = src.c_str();
    glShaderSource(s, 1, &t, nullptr);
    glCompileShader(s);
    return s;
}

// The static initialiser runs on the first call only, before any timed loop, so repeated runs of a
// benchmark reuse the same scene and buffers. The order inside matters: window, then backend, then
// scene, then one frame, and only then the bare copy.
Bench& Setup() {
    static Bench* bench = [] {
        auto* b = new Bench();
        // The final 0 keeps a value already set in the environment. This has to come before the
        // window is created, when SDL picks its driver.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SdlWindow::Options o;
        o.width = kWidth;
        o.height = kHeight;
        o.resizable = false;
        b->window = SdlWindow::Create(o);
        if (!b->window) {
            std::fprintf(stderr, "no GL ES 3 window\n");
            std::exit(1);
        }
        Input::SetScreenSize(kWidth, kHeight);
        RenderSystem& rs = RenderSystem::Get();
        rs.SetBackend(CreateGlBackend());
        rs.SetWindow(b->window.get());
        RenderSandboxOptions opts;
        opts.propRows = kPropRows;
        BuildRenderSandbox(opts);
        rs.Render(); // uploads

        // The bare path: the main camera's visible mesh renderers, in the scene's own buffers' shape.
        const Shader::Desc& d = Shader::Find("Standard")->desc();
        // A separate program built from the same shader sources, so the shading cost is comparable
        // while its uniform values stay apart from the render system's.
        b->program = glCreateProgram();
        glAttachShader(b->program, Compile(GL_VERTEX_SHADER, d.vertexSource));
        glAttachShader(b->program, Compile(GL_FRAGMENT_SHADER, d.fragmentSource));
        glLinkProgram(b->program);
        auto loc = [&](const char* n) { return glGetUniformLocation(b->program, n); };
        b->uModel = loc("uModel");
        b->uNormal = loc("uNormalMatrix");
        b->uViewProj = loc("uViewProj");
        b->uCam = loc("uCameraPos");
        b->uLightDir = loc("uLightDir");
        b->uLightColor = loc("uLightColor");
        b->uAmbient = loc("uAmbient");
        b->uFogColor = loc("uFogColor");
        b->uFogParams = loc("uFogParams");
        b->uColor = loc("_Color");

        Camera* cam = Camera::main();
        Frustum f = Frustum::FromMatrix(cam->viewProjectionMatrix());
        // Renderers that share a mesh share one upload: the first creates the vertex array, later
        // ones find it here and add only their own BareItem.
        std::map<const Mesh*, std::pair<GLuint, GLsizei>> uploaded;
        std::vector<float> distances;
        for (Renderer* r : Renderer::All()) {
            auto* mr = dynamic_cast<MeshRenderer*>(r);
            if (!mr || !mr->mesh() || !f.Intersects(mr->bounds())) continue;
            const Mesh* m = mr->mesh().get();
            auto it = uploaded.find(m);
            if (it == uploaded.end()) {
                GLuint vao, vbo, ibo;
                glGenVertexArrays(1, &vao);
                glBindVertexArray(vao);
                glGenBuffers(1, &vbo);
                glGenBuffers(1, &ibo);
                glBindBuffer(GL_ARRAY_BUFFER, vbo);
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m->vertices().size() * sizeof(MeshVertex)),
                             m->vertices().data(), GL_STATIC_DRAW);
                // The index buffer binding is stored in the vertex array, so this must happen
                // while vao is bound; the draw then needs to bind only the vertex array.
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices().size() * sizeof(uint32_t)),
                             m->indices().data(), GL_STATIC_DRAW);
                const GLsizei stride = sizeof(MeshVertex);
                // The offsets must match the layout of MeshVertex: three floats at 0, three floats
                // at 12, four bytes at 24 and two floats at 28, ending at byte 36.
                glEnableVertexAttribArray(0);
                glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
                glEnableVertexAttribArray(1);
                glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
                glEnableVertexAttribArray(2);
                // GL_TRUE scales each byte to 0..1, so 255 reaches the shader as 1.0.
                glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(24));
                glEnableVertexAttribArray(3);
                glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(28));
                b->vaos.push_back(vao);
                b->buffers.insert(b->buffers.end(), {vbo, ibo});
                it = uploaded.emplace(m, std::make_pair(vao, GLsizei(m->indices().size()))).first;
            }
            BareItem item{it->second.first, it->second.second, mr->transform()->localToWorldMatrix(), {}, {}, false};
            Matrix4x4 inv = item.model.inverse();
            for (int c = 0; c < 3; ++c)
                for (int rr = 0; rr < 3; ++rr) item.normalMatrix[c * 3 + rr] = inv.m[rr][c];
            item.color = mr->sharedMaterial() ? mr->sharedMaterial()->color() : Color::white();
            // A negative determinant means the transform flips the winding; a scale of (-1, 1, 1)
            // gives -1.
            item.mirrored = item.model.determinant3x3() < 0;
            // Counted per renderer, not per upload: a mesh of 36 indices used twice adds 24.
            b->bareTriangles += item.indexCount / 3;
            b->items.push_back(item);
            // Pushed in step with items, so the same index refers to the same object in both; the
            // sort below relies on that.
            distances.push_back((mr->bounds().center - cam->transform()->position()).magnitude());
        }
        // Near first, as the frame draws its opaque meshes, so early depth rejection is the same.
        std::vector<size_t> order(b->items.size());
        // Indices are sorted instead of the items, as the distances live in their own vector.
        // Distances 9, 2, 5 give the order 1, 2, 0.
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return distances[x] < distances[y]; });
        std::vector<BareItem> sorted;
        for (size_t i : order) sorted.push_back(b->items[i]);
        b->items = std::move(sorted);
        // With no vertex array bound, a later index buffer binding cannot replace the one stored
        // for the last mesh.
        glBindVertexArray(0);
        return b;
    }();
    return *bench;
}

// Draws the fixed item list with the current camera, light and fog. It needs a main camera and a
// main light in the scene.
void BareDraw(Bench& b) {
    Camera* cam = Camera::main();
    Matrix4x4 vp = cam->viewProjectionMatrix();
    Vector3 cp = cam->transform()->position();
    Light* light = Light::Main();
    Vector3 ld = light->direction();
    Color lc = light->color * light->intensity, amb = RenderSettings::ambientLight(), fog = RenderSettings::fogColor();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    // The frame leaves its own state in this shared context, so everything needed is set again.
    // Scissor and depth mask come before glClear because both limit what it clears.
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
        // Clockwise is the front side here. A mirrored model reverses it, and without the switch
        // culling would remove the visible faces.
        glFrontFace(it.mirrored ? GL_CCW : GL_CW);
        glUniformMatrix4fv(b.uModel, 1, GL_FALSE, it.model.data());
        glUniformMatrix3fv(b.uNormal, 1, GL_FALSE, it.normalMatrix);
        glUniform4f(b.uColor, it.color.r, it.color.g, it.color.b, it.color.a);
        glBindVertexArray(it.vao);
        glDrawElements(GL_TRIANGLES, it.indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
}

template <class F> double Measure(benchmark::State& state, F&& draw) {
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        draw();
        glFinish();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // The benchmark library expects seconds; the samples kept for the percentiles are in
        // milliseconds.
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
    }
    std::sort(ms.begin(), ms.end());
    double p50 = ms[ms.size() / 2];
    state.counters["p50_ms"] = p50;
    // With 200 samples the index is 198, the second slowest; the median above takes index 100.
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    return p50;
}

void BM_SandboxFrame(benchmark::State& state) {
    Bench& b = Setup();
    // The library may call this function several times while it settles the iteration count; the
    // last call's median is the one that stays.
    b.frameMedian = Measure(state, [] { RenderSystem::Get().Render(); });
    state.counters["triangles"] = double(RenderSystem::Get().stats().triangles);
    state.counters["draws"] = RenderSystem::Get().stats().drawCalls;
}

void BM_BareDraw(benchmark::State& state) {
    Bench& b = Setup();
    double p50 = Measure(state, [&] { BareDraw(b); });
    state.counters["triangles"] = double(b.bareTriangles);
    state.counters["draws"] = double(b.items.size());
    // A frame of 12 ms against a bare draw of 4 ms gives 3. The counter is left out when a filter
    // runs this benchmark alone.
    if (b.frameMedian > 0) state.counters["frame_over_bare"] = b.frameMedian / p50;
}

// Registered before BM_BareDraw so that the frame's median exists when the ratio is computed.
BENCHMARK(BM_SandboxFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_BareDraw)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

BENCHMARK_MAIN();
