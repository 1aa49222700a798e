/*
 * Draws the frame's overlay triangles over what the target framebuffer already holds, then puts
 * the caller's GL state back. A draw saves that state, builds programs and buffers if this context
 * has none yet, uploads changed images, streams all vertices and indices, and walks the batches in
 * order, splitting each into runs by the program its triangles need. Programs, buffers and image
 * textures are tied to a context generation: names from an earlier generation are left alone,
 * because the new context may have given the same numbers to other objects. A failed set-up is
 * remembered, and later draws return false at once.
 */
#include "engine/render/GlOverlay.h"

#include "engine/core/Log.h"
#include "engine/render/GlBackend.h"
#include "engine/render/OverlayPass.h"
#include "engine/render/Shader.h"

#include <GLES3/gl3.h>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Positions are in pixels from the bottom left of the viewport: with uScreen.x at 800, x = 200
// becomes 200 / 800 * 2 - 1 = -0.5. The flat outputs are not interpolated but come from one vertex
// of the triangle, so all three vertices must agree on mode, outline and shape.
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec4 aParams;
layout(location = 5) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
flat out vec4 vOutline;
flat out vec4 vParams;
flat out vec4 vShape;
void main() {
    vUV = aUV;
    vColor = aColor;
    vOutline = aOutline;
    vParams = aParams;
    vShape = aShape;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Modes: 0 texture, 1 glyph coverage, 2 distance-field shape, 3 rounded rectangle. Distances are
// in screen pixels, negative inside; coverage of the half pixel around the edge is the AA. A
// software rasteriser runs every branch for every pixel, and a texture read costs a full-screen
// layer (the loading screen) more than all the other arithmetic: the texture is read once, and
// rounded rectangles are drawn by a second program that leaves the read out (TEXEL below).
const char* kFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D uTexture;
in vec2 vUV;
in vec4 vColor;
flat in vec4 vOutline;
flat in vec4 vParams;
flat in vec4 vShape;
out vec4 fragColor;
void main() {
    int mode = int(vParams.x + 0.5);
    vec4 texel = TEXEL;
    if (mode == 0) { fragColor = texel * vColor; return; }
    if (mode == 1) { fragColor = vec4(vColor.rgb, vColor.a * texel.r); return; }
    float d;
    if (mode == 2) {
        d = (0.5 - texel.r) * vParams.z;
    } else {
        float r = vParams.z;
        vec2 q = abs(vUV) - vShape.xy + vec2(r);
        d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    }
    float cover = clamp(0.5 - d, 0.0, 1.0);
    vec4 col = vColor;
    if (vParams.y > 0.0) col = mix(vOutline, vColor, clamp(0.5 - (d + vParams.y), 0.0, 1.0));
    fragColor = vec4(col.rgb, col.a * cover);
}
)";

// Both programs come from one fragment source that differs only in the expression put in place of
// the mark. The search is case-sensitive and replaces the first match, so the mark must stay in
// the source and must not appear earlier in it.
Shader* MakeOverlayShader(bool textured) {
    Shader::Desc d;
    d.name = textured ? "Overlay" : "OverlayShapes";
    d.vertexSource = kVertexShader;
    d.fragmentSource = kFragmentShader;
    const std::string mark = "TEXEL";
    d.fragmentSource.replace(d.fragmentSource.find(mark), mark.size(),
                             textured ? "texture(uTexture, vUV)" : "vec4(0.0)");
    return new Shader(std::move(d));
}

// Mode 3 draws without the texture; any other mode needs it.
bool Textured(const OverlayVertex& v) { return int(v.params[0] + 0.5f) != 3; }

} // namespace

// Never destroyed: their programs must not be freed after the context has gone at exit.
const Shader& GlOverlayShader(bool textured) {
    // Both objects are made together on the first call, whichever one is asked for; Init turns
    // them into GL programs later through GlProgramName.
    static const Shader* withTexture = MakeOverlayShader(true);
    static const Shader* shapes = MakeOverlayShader(false);
    return textured ? *withTexture : *shapes;
}

namespace {

// The GPU copy of an overlay image, freed only in the context that made it.
struct GlOverlayImage final : GpuResource {
    uint64_t generation = GlContextGeneration();
    GLuint texture = 0;
    uint64_t version = 0;
    // A generation of 0 means the image was made without a context, so it must not count as live
    // even while the current generation is 0 too.
    bool live() const { return generation != 0 && generation == GlContextGeneration(); }
    ~GlOverlayImage() override {
        if (live() && texture) glDeleteTextures(1, &texture);
    }
};

// Works on the texture bound at the moment, so bind first. The default minifying filter expects
// mipmaps; with only level 0 uploaded, the texture would be incomplete and sample as black.
void SetSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Returns the texture name for an image, sending pixels only when there is no texture yet or the
// version differs. It leaves the texture bound to the active unit when it uploads, but not when it
// returns early, so callers bind the result themselves.
GLuint Upload(const OverlayImage& image) {
    if (!image.gpu || !image.pixels) return 0;
    auto* g = dynamic_cast<GlOverlayImage*>(image.gpu->get());
    // The cast gives null for an empty slot. Replacing a stale copy runs its destructor, which
    // skips the GL delete because that copy is not live.
    if (!g || !g->live()) {
        *image.gpu = std::make_unique<GlOverlayImage>();
        g = static_cast<GlOverlayImage*>(image.gpu->get());
    }
    if (g->texture && g->version == image.version) return g->texture;
    // Earlier frames that sample the atlas may still be queued for drawing (a software rasteriser
    // keeps several). Writing into that texture would stall until all of them are drawn, over a
    // second after a swipe to a car with new letters; new storage costs one copy of the atlas and
    // never waits. The old texture is freed once its frames are done.
    if (image.coverage && g->texture) {
        glDeleteTextures(1, &g->texture);
        g->texture = 0;
    }
    // An image that is not coverage keeps its name when its version changes: glTexImage2D replaces
    // the storage, and the sampling set the first time stays.
    bool fresh = g->texture == 0;
    if (fresh) glGenTextures(1, &g->texture);
    glBindTexture(GL_TEXTURE_2D, g->texture);
    if (fresh) SetSampling();
    // Rows are tightly packed. With the usual alignment of 4, a coverage image 5 pixels wide would
    // be read as 8 bytes a row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (image.coverage)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, image.width, image.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                     image.pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.pixels);
    g->version = image.version;
    return g->texture;
}

// The state the overlay changes, restored afterwards so the 3D renderer finds it as it left it.
struct SavedState {
    GLboolean depth = 0, cull = 0, blend = 0, scissor = 0;
    GLint viewport[4] = {}, scissorBox[4] = {}, program = 0, vao = 0, arrayBuffer = 0, texture = 0;
    GLint activeTexture = GL_TEXTURE0, framebuffer = 0, unpack = 4;
    GLint blendSrcRgb = GL_ONE, blendDstRgb = GL_ZERO, blendSrcA = GL_ONE, blendDstA = GL_ZERO;
    GLboolean depthMask = GL_TRUE;
    // Must run before anything that binds or enables, Init included.
    void Save() {
        depth = glIsEnabled(GL_DEPTH_TEST);
        cull = glIsEnabled(GL_CULL_FACE);
        blend = glIsEnabled(GL_BLEND);
        scissor = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        // The active unit is read before switching to unit 0, the one unit whose texture binding
        // is saved. Unit 0 stays active afterwards, so the uploads in Draw bind there and leave
        // other units alone.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcA);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstA);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    }
    // The index buffer binding belongs to the vertex array object, so binding the saved one brings
    // it back.
    void Restore() const {
        auto set = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
        set(GL_DEPTH_TEST, depth);
        set(GL_CULL_FACE, cull);
        set(GL_BLEND, blend);
        set(GL_SCISSOR_TEST, scissor);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
        glUseProgram(GLuint(program));
        glBindVertexArray(GLuint(vao));
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
        // Unit 0 is still active here; switching to the caller's unit first would put this texture
        // on the wrong one.
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        glActiveTexture(GLenum(activeTexture));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer));
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
        glBlendFuncSeparate(GLenum(blendSrcRgb), GLenum(blendDstRgb), GLenum(blendSrcA), GLenum(blendDstA));
        glDepthMask(depthMask);
    }
};

} // namespace

GlOverlay::~GlOverlay() {
    if (!m_generation || m_generation != GlContextGeneration()) return;
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
    if (m_ibo) glDeleteBuffers(1, &m_ibo);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
}

bool GlOverlay::Init() {
    if (m_generation && m_generation == GlContextGeneration()) return true;
    if (m_failed) return false;
    // Every early return below leaves this set, so a failed set-up is not tried again.
    m_failed = true; // until everything below worked
    // Slot 0 gets the rounded-rectangle program and slot 1 the textured one, the order Draw picks
    // them by.
    for (int textured = 0; textured < 2; ++textured) {
        Program& p = m_programs[textured];
        p.program = GlProgramName(GlOverlayShader(textured != 0));
        if (!p.program) return false;
        p.uScreen = glGetUniformLocation(p.program, "uScreen");
        p.uTexture = glGetUniformLocation(p.program, "uTexture");
    }

    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glGenBuffers(1, &m_ibo);
    // The vertex array must be bound first: it records the index buffer and the attribute layout
    // set below.
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    const GLsizei stride = sizeof(OverlayVertex);
    // With a vertex buffer bound, the pointer argument is a byte offset into it. Normalised bytes
    // reach the shader as 0 to 1, so 255 arrives as 1.0.
    auto attr = [&](GLuint loc, GLint n, GLenum type, bool norm, size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, type, norm ? GL_TRUE : GL_FALSE, stride,
                              reinterpret_cast<const void*>(offset));
    };
    attr(0, 2, GL_FLOAT, false, offsetof(OverlayVertex, x));
    attr(1, 2, GL_FLOAT, false, offsetof(OverlayVertex, u));
    attr(2, 4, GL_UNSIGNED_BYTE, true, offsetof(OverlayVertex, color));
    attr(3, 4, GL_UNSIGNED_BYTE, true, offsetof(OverlayVertex, outline));
    // x is the mode, y the outline width (0 for none), z the distance scale in mode 2 or the
    // corner radius in mode 3.
    attr(4, 4, GL_FLOAT, false, offsetof(OverlayVertex, params));
    // In mode 3, xy is the half size and the UV is measured from the centre. For half size 50 by
    // 20 and radius 8, the point (50, 0) gives q = (8, -12) and d = 8 + 0 - 8 = 0, the edge, with
    // coverage 0.5.
    attr(5, 4, GL_FLOAT, false, offsetof(OverlayVertex, shape));
    glBindVertexArray(0);
    if (glGetError() != GL_NO_ERROR) {
        Log::Error("Overlay: GL objects could not be made");
        return false;
    }
    m_failed = false;
    m_generation = GlContextGeneration();
    return true;
}

bool GlOverlay::Draw(const OverlayPass& pass) {
    if (m_failed) return false;
    SavedState saved;
    saved.Save();
    if (!Init()) {
        saved.Restore();
        return false;
    }
    const std::vector<OverlayBatch>& batches = *pass.batches;
    // Nothing to draw counts as success.
    if (batches.empty() || pass.width <= 0 || pass.height <= 0) {
        saved.Restore();
        return true;
    }
    // All uploads happen before the target is bound; the Upload call in the batch loop then finds
    // matching versions and just returns names.
    for (const OverlayBatch& b : batches)
        if (!b.nativeTexture) Upload(b.image);

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, pass.framebuffer);
    glViewport(0, 0, pass.width, pass.height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own source factor of one, so an opaque target stays opaque: 0.5 over 1 gives
    // 0.5 + 1 * 0.5 = 1, where a source-alpha factor would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Uniforms belong to a program and need it current, so both are set up here and the runs below
    // only switch. A location of -1, possible for uTexture where no texture is read, is silently
    // ignored.
    for (const Program& p : m_programs) {
        glUseProgram(p.program);
        glUniform2f(p.uScreen, float(pass.width), float(pass.height));
        glUniform1i(p.uTexture, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pass.vertices->size() * sizeof(OverlayVertex)),
                 pass.vertices->data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(pass.indices->size() * sizeof(uint32_t)),
                 pass.indices->data(), GL_STREAM_DRAW);
    for (const OverlayBatch& b : batches) {
        glBindTexture(GL_TEXTURE_2D, b.nativeTexture ? b.nativeTexture : Upload(b.image));
        if (b.clip.enabled) {
            // An empty clip hides the whole batch, and glScissor rejects negative sizes.
            if (b.clip.w <= 0 || b.clip.h <= 0) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.clip.x, b.clip.y, b.clip.w, b.clip.h);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // Runs of triangles in drawing order, each with the program it needs.
        const std::vector<OverlayVertex>& vertices = *pass.vertices;
        const std::vector<uint32_t>& indices = *pass.indices;
        // For firstIndex 6 and indexCount 12, end is 18. If the triangles at 6 and 9 are textured
        // and those at 12 and 15 are not, the first run draws 6 indices from byte 24 and the
        // second 6 from byte 48. One or two leftover indices are not drawn.
        const size_t end = size_t(b.firstIndex) + b.indexCount;
        for (size_t first = b.firstIndex; first + 2 < end;) {
            const bool textured = Textured(vertices[indices[first]]);
            size_t last = first + 3;
            while (last + 2 < end && Textured(vertices[indices[last]]) == textured) last += 3;
            glUseProgram(m_programs[textured ? 1 : 0].program);
            glDrawElements(GL_TRIANGLES, GLsizei(last - first), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(first * sizeof(uint32_t)));
            first = last;
        }
    }
    glBindVertexArray(0);
    saved.Restore();
    return true;
}

} // namespace engine
