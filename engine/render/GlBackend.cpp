/*
 * Draws the engine's frames with OpenGL ES 3: BeginFrame clears the window and, at a reduced
 * render scale, a smaller scene target; RenderCamera draws one camera's pass; EndFrame stretches
 * the scene target over the window. GPU copies of shaders, meshes and textures are made on first
 * use and hang on the engine objects, so ProgramFor, EnsureMesh, EnsureTarget and TextureName look
 * there first, then make or refresh what is missing or stale. A shared generation number tells
 * which GL context is alive, and the pass serial which programs still need the camera's uniforms.
 * GlContextCreated has to run before CreateGlBackend.
 */
#include "engine/render/GlBackend.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>

#include "engine/core/Log.h"
#include "engine/render/GlOverlay.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Number of the GL context now alive, 0 when there is none. A number is not used twice: create,
// destroy, create gives 1, 0, 2, so a resource stamped 1 is not taken for one of context 2.
uint64_t g_generation = 0;
uint64_t g_nextGeneration = 1;
// Programs outlive backends (they hang on the shaders), so passes are numbered process-wide.
uint64_t g_passSerial = 0;

// Base of GPU resources: frees its names only in the context that made them.
struct GlResource : GpuResource {
    // Stamped at construction. A resource made while no context exists carries 0, which live()
    // refuses explicitly, since 0 == 0 would otherwise pass.
    uint64_t generation = g_generation;
    bool live() const { return generation != 0 && generation == g_generation; }
};

// A Mesh's buffers on the GPU. The version and the two counts describe the last upload; EnsureMesh
// compares them with the Mesh to choose between no upload, a partial one and a whole one.
struct GlMesh final : GlResource {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0;
    size_t vertexCount = 0, indexCount = 0;
    ~GlMesh() override {
        // A name from a lost context may stand for another object in the new one, so a stale
        // resource deletes nothing.
        if (!live()) return;
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ibo);
    }
};

// The GPU copy of a Texture2D. Pixels and filter are tracked apart, so a change of filter alone
// does not send the pixels again.
struct GlTexture final : GlResource {
    GLuint texture = 0;
    uint64_t version = 0;
    int filter = -1; // none set yet
    ~GlTexture() override {
        if (live()) glDeleteTextures(1, &texture);
    }
};

// A render target. `color` is the single-sampled texture that materials sample. With more than one
// sample, drawing goes to msFbo instead and RenderCamera resolves it into fbo afterwards.
struct GlTarget final : GlResource {
    GLuint fbo = 0, color = 0, depth = 0;
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    int width = 0, height = 0, samples = 1, depthBits = 24;
    FilterMode filter = FilterMode::Bilinear;
    GLuint drawFbo() const { return samples > 1 ? msFbo : fbo; }
    ~GlTarget() override {
        if (!live()) return;
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &color);
        // GL ignores the name 0 in deletes, so a target without depth needs no check here.
        glDeleteRenderbuffers(1, &depth);
        if (msFbo) {
            glDeleteFramebuffers(1, &msFbo);
            glDeleteRenderbuffers(1, &msColor);
            glDeleteRenderbuffers(1, &msDepth);
        }
    }
};

// One material property as a linked program sees it. `location` is -1 when the program has no
// active uniform of that name, `unit` is -1 for anything but a texture, and `fallback` is sent
// when the material sets no value.
struct PropertySlot {
    std::string name;
    ShaderProperty::Kind kind;
    GLint location;
    Vector4 fallback;
    int unit;
};

// A linked program, or the record of a failed one (`ok` false, the messages in `error`). Uniform
// values live in the GL program object and survive a switch of programs, so passSerial, materialId
// and materialRevision note whose values it holds and let a draw skip sending them again.
struct GlProgram final : GlResource {
    GLuint program = 0;
    bool ok = false;
    std::string error;
    GLint uModel = -1, uNormalMatrix = -1, uViewProj = -1, uCameraPos = -1, uLightDir = -1, uLightColor = -1,
          uAmbient = -1, uFogColor = -1, uFogParams = -1, uInvViewProj = -1, uProjection = -1;
    std::vector<PropertySlot> properties;
    uint64_t passSerial = 0;
    int materialId = -1;
    unsigned long long materialRevision = 0;
    ~GlProgram() override {
        if (live() && program) glDeleteProgram(program);
    }
};

// Returns 0 on failure, after appending the driver's log, cut to fit 2048 bytes, to `error`.
// Appending lets the messages of both stages and of the link gather in one string.
GLuint CompileStage(GLenum stage, const std::string& src, std::string& error) {
    GLuint s = glCreateShader(stage);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error += std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// A shader's program; `instanced` the one that reads the model matrices per instance.
GlProgram* ProgramFor(const Shader& shader, bool instanced = false) {
    // A failed program is kept on the shader too, so a broken shader is compiled and logged once
    // per context and not at each draw. Callers must therefore test `ok`, not the pointer.
    GpuResource* kept = instanced ? shader.instancedGpu() : shader.gpu();
    if (auto* p = dynamic_cast<GlProgram*>(kept); p && p->live()) return p;
    auto p = std::make_unique<GlProgram>();
    const Shader::Desc& d = shader.desc();
    GLuint vs = CompileStage(GL_VERTEX_SHADER, instanced ? d.instancedVertexSource : d.vertexSource, p->error);
    // Compiled even if the vertex stage failed, so the log shows the errors of both.
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, d.fragmentSource, p->error);
    if (vs && fs) {
        p->program = glCreateProgram();
        glAttachShader(p->program, vs);
        glAttachShader(p->program, fs);
        glLinkProgram(p->program);
        GLint linked = 0;
        glGetProgramiv(p->program, GL_LINK_STATUS, &linked);
        if (linked) {
            p->ok = true;
        } else {
            char log[2048] = {};
            glGetProgramInfoLog(p->program, sizeof log, nullptr, log);
            p->error += std::string("link: ") + log;
        }
    }
    // A stage attached to a program is only marked for deletion here; GL frees it together with
    // the program.
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (p->ok) {
        GLuint prog = p->program;
        auto loc = [prog](const char* n) { return glGetUniformLocation(prog, n); };
        p->uModel = loc("uModel");
        p->uNormalMatrix = loc("uNormalMatrix");
        p->uViewProj = loc("uViewProj");
        p->uCameraPos = loc("uCameraPos");
        p->uLightDir = loc("uLightDir");
        p->uLightColor = loc("uLightColor");
        p->uAmbient = loc("uAmbient");
        p->uFogColor = loc("uFogColor");
        p->uFogParams = loc("uFogParams");
        p->uInvViewProj = loc("uInvViewProj");
        p->uProjection = loc("uProjection");
        // glUniform1i writes to the program in use, so the program is bound before its sampler
        // units are set.
        glUseProgram(prog);
        // Units count the texture properties only: for texture, float, texture the slots get 0,
        // -1, 1. They stay fixed from here on, so MaterialUniforms has only to bind textures to
        // them.
        int unit = 0;
        for (const ShaderProperty& sp : d.properties) {
            PropertySlot slot{sp.name, sp.kind, loc(sp.name.c_str()), sp.defaultValue, -1};
            if (sp.kind == ShaderProperty::Kind::Texture) {
                slot.unit = unit++;
                glUniform1i(slot.location, slot.unit);
            }
            p->properties.push_back(slot);
        }
    } else {
        Log::Error("Shader \"" + d.name + (instanced ? "\" (instanced)" : "\"") + " does not compile: " + p->error);
    }
    // Taken before the move, as the shader owns the program from the next step on.
    GlProgram* raw = p.get();
    if (instanced) shader.SetInstancedGpu(std::move(p));
    else shader.SetGpu(std::move(p));
    return raw;
}

// Describes MeshVertex to the vertex array now bound, reading from the GL_ARRAY_BUFFER now bound;
// both must be in place before the call. The vertex shaders have to use the same locations, 0 to
// 3.
void MeshAttributes() {
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    // Normalized: the bytes 0..255 reach the shader as 0..1, so 51 becomes 0.2.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
}

// Per instance: the model matrix's four columns, then the normal matrix's three.
constexpr int kInstanceFloats = 16 + 9;
// A matrix attribute takes one location per column, so the model matrix fills 4 to 7 and the
// normal matrix 8 to 10, after the 0 to 3 of MeshAttributes.
constexpr GLuint kInstanceModelLocation = 4, kInstanceNormalLocation = 8;

// Normals go through the inverse transpose, which keeps them outward when mirrored.
void NormalMatrix(const Matrix4x4& model, float* nm) {
    // Written column after column, as glUniformMatrix3fv and the instance attributes read it. A
    // model stretched by 2 along x yields 0.5 for x, which keeps normals perpendicular to the
    // stretched surface; their length is not restored here.
    Matrix4x4 inv = model.inverse();
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) nm[c * 3 + r] = inv.m[r][c];
}

GLint Filter(FilterMode f) { return f == FilterMode::Point ? GL_NEAREST : GL_LINEAR; }

// Makes a target and puts the framebuffer binding and the scissor test back as it found them. The
// result is not null even when GL calls the framebuffer incomplete; that is only logged.
std::unique_ptr<GlTarget> MakeTarget(int w, int h, int depthBits, int samples, FilterMode filter) {
    // May be called in the middle of a pass (a material samples a target not drawn yet).
    GLint previousFbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    // The scissor would confine the clear below to the current camera's viewport.
    glDisable(GL_SCISSOR_TEST);
    auto t = std::make_unique<GlTarget>();
    t->width = w;
    t->height = h;
    t->depthBits = depthBits;
    t->filter = filter;
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Held between 1 and what the GPU offers: 8 samples where the maximum is 4 give 4, and 0 gives
    // 1. The clamped number is kept, as drawFbo and the resolve go by it.
    t->samples = std::clamp(samples, 1, std::max(1, int(maxSamples)));
    // 0 bits means no depth buffer at all, 1 to 16 a 16-bit one, more than that a 24-bit one.
    GLenum depthFormat = depthBits > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16;

    glGenTextures(1, &t->color);
    glBindTexture(GL_TEXTURE_2D, t->color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Filter(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, Filter(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->color, 0);
    // With multisampling, depth belongs to the multisampled framebuffer made below; this one then
    // only receives the resolved colour.
    if (depthBits > 0 && t->samples == 1) {
        glGenRenderbuffers(1, &t->depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t->depth);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->depth);
    }
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // New texture storage has undefined contents. Cleared, a target that is sampled before a
    // camera has drawn it reads as transparent black.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    if (t->samples > 1) {
        glGenFramebuffers(1, &t->msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t->msFbo);
        glGenRenderbuffers(1, &t->msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, t->msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, t->samples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->msColor);
        if (depthBits > 0) {
            glGenRenderbuffers(1, &t->msDepth);
            glBindRenderbuffer(GL_RENDERBUFFER, t->msDepth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, t->samples, depthFormat, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t->msDepth);
        }
        complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!complete)
        Log::Error("Render target " + std::to_string(w) + "x" + std::to_string(h) + " is not complete on this GPU");
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFbo));
    if (scissor) glEnable(GL_SCISSOR_TEST);
    return t;
}

// Swaps rows in place from the outside in: of 5 rows, 0 and 4 trade places, then 1 and 3, and row
// 2 stays. Needed because GL's first row is the bottom one, while the engine's pixels start at the
// top.
void FlipRows(std::vector<uint8_t>& rgba, int w, int h) {
    size_t row = size_t(w) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < h / 2; ++y) {
        uint8_t* a = &rgba[size_t(y) * row];
        uint8_t* b = &rgba[size_t(h - 1 - y) * row];
        std::copy(a, a + row, tmp.begin());
        std::copy(b, b + row, a);
        std::copy(tmp.begin(), tmp.end(), b);
    }
}

// Draws for one GL context. The setters remember the state they sent last and issue only changes,
// and the backend keeps buffers of its own for streamed geometry and instance matrices.
class GlBackend final : public RenderBackend {
public:
    // Needs a current context. The stream vertex array keeps its attribute layout and index buffer
    // from here on, so a streamed draw has only to fill the two buffers.
    GlBackend() {
        glGenVertexArrays(1, &m_streamVao);
        glGenBuffers(1, &m_streamVbo);
        glGenBuffers(1, &m_streamIbo);
        glBindVertexArray(m_streamVao);
        glBindBuffer(GL_ARRAY_BUFFER, m_streamVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_streamIbo);
        MeshAttributes();
        glGenVertexArrays(1, &m_emptyVao);
        glGenBuffers(1, &m_instanceVbo);
        glBindVertexArray(0);
        m_generation = g_generation;
    }
    ~GlBackend() override {
        // When the context is gone or replaced, these names went with it; m_scene checks its own
        // generation when it is destroyed.
        if (m_generation != g_generation || !m_generation) return;
        m_scene.reset();
        GLuint vaos[2] = {m_streamVao, m_emptyVao};
        GLuint bufs[3] = {m_streamVbo, m_streamIbo, m_instanceVbo};
        glDeleteVertexArrays(2, vaos);
        glDeleteBuffers(3, bufs);
    }

    void BeginFrame(int width, int height, float scale) override {
        m_width = std::max(width, 1);
        m_height = std::max(height, 1);
        ResetStateCache();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, m_width, m_height);
        // glClear obeys both the scissor and the depth mask, which the previous frame may have
        // left in another state.
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Below 0.999 the window's cameras draw into m_scene: 1920x1080 at 0.75 gives 1440x810.
        // From 0.999 up they draw straight to the window. The target is made again only when its
        // size changes or there is none yet.
        m_sceneActive = scale < 0.999f;
        m_sceneBlitted = false;
        if (m_sceneActive) {
            int sw = std::max(1, int(std::lround(float(m_width) * scale)));
            int sh = std::max(1, int(std::lround(float(m_height) * scale)));
            if (!m_scene || m_scene->width != sw || m_scene->height != sh)
                m_scene = MakeTarget(sw, sh, 24, 1, FilterMode::Bilinear);
            glBindFramebuffer(GL_FRAMEBUFFER, m_scene->fbo);
            glViewport(0, 0, sw, sh);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
    }

    void RenderCamera(const CameraPass& pass) override {
        if (pass.prepareOnly) {
            Prepare(pass);
            return;
        }
        // Screen viewports come in window pixels, so they shrink along with the scaled scene: x =
        // 960 becomes 720 when 1440 columns stand for 1920. Viewports in a render texture keep a
        // scale of 1.
        GLuint fbo = 0;
        float sx = 1, sy = 1;
        GlTarget* target = nullptr;
        if (pass.target) {
            target = EnsureTarget(*pass.target);
            fbo = target->drawFbo();
        } else if (m_sceneActive) {
            fbo = m_scene->fbo;
            sx = float(m_scene->width) / float(m_width);
            sy = float(m_scene->height) / float(m_height);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        int x = int(std::lround(float(pass.viewportX) * sx)), y = int(std::lround(float(pass.viewportY) * sy));
        int w = std::max(1, int(std::lround(float(pass.viewportWidth) * sx)));
        int h = std::max(1, int(std::lround(float(pass.viewportHeight) * sy)));
        glViewport(x, y, w, h);
        // glClear ignores the viewport; the scissor confines it to this camera's part of the
        // target.
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, w, h);

        GLbitfield bits = 0;
        Color clearColor = pass.background;
        // The sky is drawn after the opaque meshes wherever they left the far plane; what it does
        // not draw is its clear colour.
        const bool skyDrawn = pass.sky && pass.sky->shader() && ProgramFor(*pass.sky->shader())->ok;
        // Without a usable sky, Skybox clears to the background colour. With one, the colour comes
        // from the material property named by skyClear; if that is empty the colour is not
        // cleared, as the sky covers what the meshes leave open.
        switch (pass.clearFlags) {
        case CameraClearFlags::Skybox:
            bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
            if (skyDrawn) {
                const std::string& clear = pass.sky->shader()->desc().skyClear;
                if (clear.empty()) {
                    bits = GL_DEPTH_BUFFER_BIT;
                } else {
                    clearColor = pass.sky->GetColor(clear);
                    clearColor.a = 1; // the sky is opaque
                }
            }
            break;
        case CameraClearFlags::SolidColor: bits = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT; break;
        case CameraClearFlags::Depth: bits = GL_DEPTH_BUFFER_BIT; break;
        case CameraClearFlags::Nothing: break;
        }
        if (bits) {
            // glClear leaves the depth buffer untouched while depth writes are off, and the last
            // draw may have turned them off.
            SetDepthWrite(true);
            glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
            glClear(bits);
        }
        glEnable(GL_DEPTH_TEST);
        // LEQUAL lets a sky lying exactly on the far plane pass against the cleared depth of 1,
        // where LESS would reject it.
        glDepthFunc(GL_LEQUAL);
        // The new number outdates the passSerial of the programs, so each one drawn with gets
        // FrameUniforms once in this pass. A new program holds 0, which no pass has.
        ++g_passSerial;
        UploadInstances(pass);

        // Items are drawn in the order given, and the sky goes in before the first with a queue of
        // 2500 or more. For queues 2000, 2450, 3000 it comes between the last two, so the third
        // can blend over it.
        bool skyDone = pass.sky == nullptr;
        for (const DrawItem& item : pass.items) {
            if (!skyDone && item.queue >= 2500) {
                DrawSky(pass);
                skyDone = true;
            }
            Draw(item, pass);
        }
        if (!skyDone) DrawSky(pass);
        glDisable(GL_SCISSOR_TEST);

        // Resolves the samples into the texture that others read. ES 3 wants equal rectangles for
        // this, and the scissor has to be off by now or only the viewport would be copied.
        if (target && target->samples > 1) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, target->msFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->fbo);
            glBlitFramebuffer(0, 0, target->width, target->height, 0, 0, target->width, target->height,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Unbound so that a later index buffer binding cannot replace the one stored in a mesh's
        // vertex array.
        glBindVertexArray(0);
    }

    void EndFrame() override {
        BlitScene();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // An error code is logged once per backend, so one that returns each frame does not flood
        // the log.
        GLenum err = glGetError();
        if (err != GL_NO_ERROR && m_reportedErrors.insert(err).second)
            Log::Error("GL error " + std::to_string(err) + " during the frame");
    }

    // Reads a render texture, or the window when `source` is null, as RGBA rows from the top down,
    // and sets w and h. It takes the resolved `fbo`, since glReadPixels cannot read a multisampled
    // framebuffer.
    bool ReadPixels(const RenderTexture* source, std::vector<uint8_t>& rgba, int& w, int& h) override {
        GLuint fbo = 0;
        if (source) {
            GlTarget* t = EnsureTarget(*source);
            fbo = t->fbo;
            w = t->width;
            h = t->height;
        } else {
            w = m_width;
            h = m_height;
        }
        rgba.assign(size_t(w) * size_t(h) * 4, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        FlipRows(rgba, w, h);
        return glGetError() == GL_NO_ERROR;
    }

    unsigned NativeTexture(const Texture& texture) override { return TextureName(&texture); }
    bool DrawOverlay(const OverlayPass& pass) override { return m_overlay.Draw(pass); }

private:
    // -1 matches no state, so the next call of each setter reaches GL whatever was changed there
    // since the last frame.
    void ResetStateCache() {
        m_program = nullptr;
        m_blend = m_depthWrite = m_cull = m_frontCcw = m_polygonOffset = -1;
        glUseProgram(0);
    }
    void UseProgram(GlProgram* p) {
        if (m_program == p) return;
        glUseProgram(p->program);
        m_program = p;
    }
    void SetBlend(BlendMode mode) {
        if (m_blend == int(mode)) return;
        m_blend = int(mode);
        if (mode == BlendMode::Opaque) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 leaves 0.5 +
            // 0.5 * 0.5 = 0.75, where the colour factors would leave 0.5. The other branch adds
            // light and keeps the target's alpha.
            if (mode == BlendMode::Alpha)
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            else
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        }
    }
    void SetDepthWrite(bool on) {
        if (m_depthWrite == int(on)) return;
        m_depthWrite = int(on);
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
    void SetCull(bool on) {
        if (m_cull == int(on)) return;
        m_cull = int(on);
        if (on) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
    }
    // Front faces are clockwise on screen; a mirrored model matrix turns them anticlockwise.
    void SetFrontFace(bool ccw) {
        if (m_frontCcw == int(ccw)) return;
        m_frontCcw = int(ccw);
        glFrontFace(ccw ? GL_CCW : GL_CW);
    }
    void SetPolygonOffset(bool on) {
        if (m_polygonOffset == int(on)) return;
        m_polygonOffset = int(on);
        // Negative offsets make the surface count as slightly nearer, so it wins over another in
        // the same plane.
        if (on) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.f, -2.f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }

    // Stretches the scaled scene over the whole window, at most once per frame, and does nothing
    // when the frame was drawn at full size. The scissor is switched off because it would crop the
    // blit.
    void BlitScene() {
        if (!m_sceneActive || m_sceneBlitted) return;
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_scene->fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, m_scene->width, m_scene->height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_sceneBlitted = true;
    }

    // Makes a new target when the size or filter changed or the context is gone. The old picture
    // is not carried over; the new target starts transparent black.
    GlTarget* EnsureTarget(const RenderTexture& rt) {
        auto* t = dynamic_cast<GlTarget*>(rt.gpu());
        if (t && t->live() && t->width == rt.width() && t->height == rt.height() && t->filter == rt.filterMode())
            return t;
        auto made = MakeTarget(rt.width(), rt.height(), rt.depth(), rt.antiAliasing(), rt.filterMode());
        GlTarget* raw = made.get();
        rt.SetGpu(std::move(made));
        return raw;
    }

    // Brings the texture up to date and returns its GL name, or 0 for null or a kind it does not
    // know. A Texture2D ends up bound on the active unit but a render texture may not, so
    // MaterialUniforms binds the name itself.
    GLuint TextureName(const Texture* tex) {
        if (auto* rt = dynamic_cast<const RenderTexture*>(tex)) return EnsureTarget(*rt)->color;
        auto* t2 = dynamic_cast<const Texture2D*>(tex);
        if (!t2) return 0;
        auto* g = dynamic_cast<GlTexture*>(t2->gpu());
        if (!g || !g->live()) {
            auto made = std::make_unique<GlTexture>();
            glGenTextures(1, &made->texture);
            g = made.get();
            t2->SetGpu(std::move(made));
        }
        glBindTexture(GL_TEXTURE_2D, g->texture);
        // A new GlTexture holds version 0, so a Texture2D's version must differ from 0 for its
        // first upload to happen. The rows are flipped in a copy, leaving the engine's pixels as
        // they are.
        if (g->version != t2->version()) {
            std::vector<uint8_t> flipped = t2->pixels();
            FlipRows(flipped, t2->width(), t2->height());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2->width(), t2->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         flipped.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            g->version = t2->version();
        }
        // A new texture holds -1, so the filter is set at least once. GL's default minifying
        // filter needs mipmaps, and none are made here.
        if (g->filter != int(t2->filterMode())) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Filter(t2->filterMode()));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, Filter(t2->filterMode()));
            g->filter = int(t2->filterMode());
        }
        return g->texture;
    }

    // Returns the mesh's buffers, up to date and with its vertex array bound, which the draw calls
    // that follow rely on.
    GlMesh* EnsureMesh(const Mesh& mesh) {
        auto* g = dynamic_cast<GlMesh*>(mesh.gpu());
        bool fresh = false;
        if (!g || !g->live()) {
            auto made = std::make_unique<GlMesh>();
            glGenVertexArrays(1, &made->vao);
            glGenBuffers(1, &made->vbo);
            glGenBuffers(1, &made->ibo);
            glBindVertexArray(made->vao);
            glBindBuffer(GL_ARRAY_BUFFER, made->vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, made->ibo);
            MeshAttributes();
            g = made.get();
            mesh.SetGpu(std::move(made));
            fresh = true;
        }
        glBindVertexArray(g->vao);
        if (fresh || g->version != mesh.version()) {
            const auto& v = mesh.vertices();
            const auto& idx = mesh.indices();
            GLenum usage = mesh.dynamic() ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
            // A vertex array remembers its index buffer but not GL_ARRAY_BUFFER, so the vertex
            // buffer is bound by hand before an upload.
            glBindBuffer(GL_ARRAY_BUFFER, g->vbo);
            // Changed counts or indices need the buffers filled anew. Otherwise only the dirty
            // vertices go, dirtyEnd excluded: a range of 10 to 14 sends four vertices, 10 to 13.
            bool whole = fresh || mesh.indicesChanged() || g->vertexCount != v.size() || g->indexCount != idx.size();
            if (whole) {
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(MeshVertex)), v.data(), usage);
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), usage);
            } else if (mesh.dirtyEnd() > mesh.dirtyFirst()) {
                glBufferSubData(GL_ARRAY_BUFFER, GLintptr(mesh.dirtyFirst() * sizeof(MeshVertex)),
                                GLsizeiptr((mesh.dirtyEnd() - mesh.dirtyFirst()) * sizeof(MeshVertex)),
                                &v[mesh.dirtyFirst()]);
            }
            g->vertexCount = v.size();
            g->indexCount = idx.size();
            g->version = mesh.version();
            mesh.ClearDirty();
        }
        return g;
    }

    // Expects `p` to be the program in use, as glUniform writes to that one, and stamps it with
    // the pass so that further draws skip this. A uniform the program lacks has location -1 and is
    // passed over.
    void FrameUniforms(GlProgram& p, const CameraPass& pass) {
        const PassLighting& l = pass.lighting;
        if (p.uViewProj >= 0) glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, pass.viewProjection.data());
        if (p.uInvViewProj >= 0) glUniformMatrix4fv(p.uInvViewProj, 1, GL_FALSE, pass.inverseViewProjection.data());
        if (p.uCameraPos >= 0) glUniform3f(p.uCameraPos, pass.cameraPosition.x, pass.cameraPosition.y, pass.cameraPosition.z);
        if (p.uLightDir >= 0) glUniform3f(p.uLightDir, l.lightDirection.x, l.lightDirection.y, l.lightDirection.z);
        if (p.uLightColor >= 0) glUniform3f(p.uLightColor, l.lightColor.r, l.lightColor.g, l.lightColor.b);
        if (p.uAmbient >= 0) glUniform3f(p.uAmbient, l.ambient.r, l.ambient.g, l.ambient.b);
        if (p.uFogColor >= 0) glUniform3f(p.uFogColor, l.fogColor.r, l.fogColor.g, l.fogColor.b);
        if (p.uFogParams >= 0) glUniform3f(p.uFogParams, l.fogStart, l.fogEnd, l.fog ? 1.f : 0.f);
        p.passSerial = g_passSerial;
    }

    void MaterialUniforms(GlProgram& p, const Material& m) {
        // The program still holds the values last sent, so drawing the same material at the same
        // revision sends none. Textures are bound each time regardless, because all programs share
        // the texture units.
        bool same = p.materialId == m.id() && p.materialRevision == m.revision();
        for (const PropertySlot& s : p.properties) {
            if (s.kind == ShaderProperty::Kind::Texture) {
                const Texture* t = m.GetTexture(s.name);
                // The unit is chosen before TextureName runs: an upload binds to the active unit
                // and would otherwise push out another property's texture. A property without a
                // texture samples white.
                glActiveTexture(GLenum(GL_TEXTURE0 + s.unit));
                glBindTexture(GL_TEXTURE_2D, TextureName(t ? t : &Texture2D::White()));
                continue;
            }
            if (same || s.location < 0) continue;
            const Vector4* v = m.FindValue(s.name);
            Vector4 value = v ? *v : s.fallback;
            if (s.kind == ShaderProperty::Kind::Float) glUniform1f(s.location, value.x);
            else glUniform4f(s.location, value.x, value.y, value.z, value.w);
        }
        p.materialId = m.id();
        p.materialRevision = m.revision();
    }

    // What drawing the pass would compile and upload, without a pixel drawn.
    void Prepare(const CameraPass& pass) {
        for (const DrawItem& item : pass.items) {
            const Shader* shader = item.material->shader();
            // The instanced choice has to match the one in Draw, or the first visible frame would
            // compile the other program. Streamed geometry is passed over, as it is uploaded at
            // each draw.
            ProgramFor(*shader, item.mesh && item.instanceCount > 1 && shader->instanceable());
            if (item.mesh) EnsureMesh(*item.mesh);
            for (const ShaderProperty& sp : shader->desc().properties)
                if (sp.kind == ShaderProperty::Kind::Texture)
                    if (const Texture* t = item.material->GetTexture(sp.name)) TextureName(t);
        }
        if (pass.sky && pass.sky->shader()) ProgramFor(*pass.sky->shader());
        glBindVertexArray(0);
    }

    // Every copy's matrices of the pass in one buffer; an instanced draw points its attributes
    // at its own run of it.
    void UploadInstances(const CameraPass& pass) {
        if (pass.instanceModels.empty()) return;
        // 25 floats per copy: three copies take 75, with the second one's model matrix at 25 and
        // its normal matrix at 41.
        m_instanceData.resize(pass.instanceModels.size() * kInstanceFloats);
        float* out = m_instanceData.data();
        for (const Matrix4x4& model : pass.instanceModels) {
            std::copy(model.data(), model.data() + 16, out);
            NormalMatrix(model, out + 16);
            out += kInstanceFloats;
        }
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_instanceData.size() * sizeof(float)), m_instanceData.data(),
                     GL_STREAM_DRAW);
    }

    // On the mesh's vertex array, bound: the instance attributes from the pass's firstInstance-th copy.
    void InstanceAttributes(uint32_t firstInstance, bool on) {
        // ES 3.0 has no draw call that starts at a given instance, so the start goes into the
        // pointers. At 100 bytes per copy, firstInstance 3 starts at 300: its model columns lie at
        // 300, 316, 332 and 348, its normal columns at 364, 376 and 388.
        const GLsizei stride = kInstanceFloats * sizeof(float);
        const size_t base = size_t(firstInstance) * size_t(stride);
        // glVertexAttribPointer records the buffer bound at that moment, so this has to come
        // first.
        if (on) glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
        for (GLuint c = 0; c < 4; ++c) {
            GLuint loc = kInstanceModelLocation + c;
            if (!on) {
                glDisableVertexAttribArray(loc);
                continue;
            }
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + c * 16));
            // Divisor 1 moves the attribute on once per copy instead of once per vertex.
            glVertexAttribDivisor(loc, 1);
        }
        for (GLuint c = 0; c < 3; ++c) {
            GLuint loc = kInstanceNormalLocation + c;
            if (!on) {
                glDisableVertexAttribArray(loc);
                continue;
            }
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + 64 + c * 12));
            glVertexAttribDivisor(loc, 1);
        }
    }

    // Draws one item from its mesh, instanced or not, or from streamed arrays; an item whose
    // shader failed is left out. UseProgram comes before the uniforms, which go to the program in
    // use.
    void Draw(const DrawItem& item, const CameraPass& pass) {
        const Shader* shader = item.material->shader();
        const bool instanced = item.mesh && item.instanceCount > 1 && shader->instanceable();
        GlProgram* p = ProgramFor(*shader, instanced);
        if (!p->ok) return;
        UseProgram(p);
        if (p->passSerial != g_passSerial) FrameUniforms(*p, pass);
        const Shader::Desc& d = shader->desc();
        SetBlend(d.blend);
        SetDepthWrite(d.depthWrite);
        SetCull(d.cullBack);
        SetPolygonOffset(d.polygonOffset);
        // One winding holds for the whole call, so copies drawn together must be all mirrored or
        // all not.
        SetFrontFace(item.mirrored);
        if (p->uModel >= 0) glUniformMatrix4fv(p->uModel, 1, GL_FALSE, item.model.data());
        if (p->uNormalMatrix >= 0) {
            float nm[9];
            NormalMatrix(item.model, nm);
            glUniformMatrix3fv(p->uNormalMatrix, 1, GL_FALSE, nm);
        }
        MaterialUniforms(*p, *item.material);
        if (instanced) {
            GlMesh* g = EnsureMesh(*item.mesh);
            InstanceAttributes(item.firstInstance, true);
            glDrawElementsInstanced(GL_TRIANGLES, GLsizei(g->indexCount), GL_UNSIGNED_INT, nullptr,
                                    GLsizei(item.instanceCount));
            // Plain draws of the mesh share this vertex array and must not read the instance
            // attributes.
            InstanceAttributes(0, false);
        } else if (item.mesh) {
            GlMesh* g = EnsureMesh(*item.mesh);
            // Keeps the range inside the mesh; an indexCount of 0 means up to the end. With 300
            // indices, firstIndex 240 and indexCount 90 draw 60, and a firstIndex of 400 draws
            // none.
            size_t first = std::min(size_t(item.firstIndex), g->indexCount);
            size_t count = item.indexCount ? std::min(size_t(item.indexCount), g->indexCount - first) : g->indexCount - first;
            glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(first * sizeof(uint32_t)));
        } else if (item.streamVertices && item.streamIndices) {
            glBindVertexArray(m_streamVao);
            glBindBuffer(GL_ARRAY_BUFFER, m_streamVbo);
            // New storage at each draw keeps one streamed item from overwriting data that an
            // earlier one still needs.
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(item.streamVertices->size() * sizeof(MeshVertex)),
                         item.streamVertices->data(), GL_STREAM_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_streamIbo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(item.streamIndices->size() * sizeof(uint32_t)),
                         item.streamIndices->data(), GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, GLsizei(item.streamIndices->size()), GL_UNSIGNED_INT, nullptr);
        }
    }

    void DrawSky(const CameraPass& pass) {
        GlProgram* p = ProgramFor(*pass.sky->shader());
        if (!p->ok) return;
        UseProgram(p);
        if (p->passSerial != g_passSerial) FrameUniforms(*p, pass);
        SetBlend(BlendMode::Opaque);
        // The sky tests against the meshes' depth but leaves no depth of its own for later items
        // to meet.
        SetDepthWrite(false);
        SetCull(false);
        SetPolygonOffset(false);
        MaterialUniforms(*p, *pass.sky);
        // No attributes are supplied, so the sky's vertex shader has to make its positions itself,
        // as from gl_VertexID. ES 3 still gets a vertex array of its own here, so no mesh's
        // attributes are read.
        glBindVertexArray(m_emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(pass.sky->shader()->desc().skyVertices));
    }

    uint64_t m_generation = 0;
    int m_width = 1, m_height = 1;
    std::unique_ptr<GlTarget> m_scene;
    bool m_sceneActive = false, m_sceneBlitted = false;
    GLuint m_streamVao = 0, m_streamVbo = 0, m_streamIbo = 0;
    GLuint m_emptyVao = 0;
    GLuint m_instanceVbo = 0;
    // Kept between passes to reuse its memory.
    std::vector<float> m_instanceData;
    GlOverlay m_overlay;
    GlProgram* m_program = nullptr;
    int m_blend = -1, m_depthWrite = -1, m_cull = -1, m_frontCcw = -1, m_polygonOffset = -1;
    std::set<GLenum> m_reportedErrors;
};

} // namespace

// To be called before CreateGlBackend, whose constructor records the generation for the names it
// makes.
void GlContextCreated() { g_generation = g_nextGeneration++; }
// From here on live() is false for the existing resources, so their destructors make no GL calls.
void GlContextDestroyed() { g_generation = 0; }
bool GlContextAlive() { return g_generation != 0; }
uint64_t GlContextGeneration() { return g_generation; }

std::unique_ptr<RenderBackend> CreateGlBackend() { return std::make_unique<GlBackend>(); }

// Needs a live context. It goes on after a failure so that `error`, which is appended to, names
// each broken program. What compiles stays on its shader, ready for drawing.
bool GlCompileAllShaders(std::string& error) {
    bool all = true;
    for (const std::string& name : Shader::Names()) {
        const Shader& shader = *Shader::Find(name);
        for (bool instanced : {false, true}) {
            if (instanced && !shader.instanceable()) continue;
            GlProgram* p = ProgramFor(shader, instanced);
            if (!p->ok) {
                all = false;
                error += name + (instanced ? " (instanced): " : ": ") + p->error + "\n";
            }
        }
    }
    for (bool textured : {true, false})
        if (GlProgram* p = ProgramFor(GlOverlayShader(textured)); !p->ok) {
            all = false;
            error += GlOverlayShader(textured).name() + ": " + p->error + "\n";
        }
    return all;
}

// Compiles the plain, not instanced, program if it is not there yet; 0 means that it failed. The
// shader keeps ownership, so the caller must not delete the name.
unsigned GlProgramName(const Shader& shader) {
    GlProgram* p = ProgramFor(shader);
    return p->ok ? p->program : 0;
}

} // namespace engine
