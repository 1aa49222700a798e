/*
 * Turns a frame's batched UI quads into OpenGL ES draw calls, setting up its programs, buffers and
 * atlas texture the first time it has a context. Draw is the path through it: it saves the GL
 * state, runs Init, frees queued texture names, uploads the atlas and image textures that changed,
 * then draws the batches in order and restores the state. The two programs share one vertex layout
 * and differ only in whether the fragment shader reads a texture, so a batch is split wherever its
 * triangles change between them. Texture names to delete wait in a mutex-guarded list, since they
 * may be dropped where no GL call can be made. A failed setup is remembered and not retried until
 * Release.
 */
#include "engine/ui/UIRenderer.h"

#include <GLES3/gl3.h>

#include <cstddef>
#include <mutex>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UIMesh.h"
#include "engine/ui/UITexture.h"

namespace engine {

namespace {

// Positions are pixels from the lower-left corner: on a 1920 wide screen x = 960 becomes 960 /
// 1920 * 2 - 1 = 0, the middle. In mode 3 vUV holds the pixel offset from the rectangle's centre
// instead of a texture coordinate. With half size 50 by 20 and radius 8, the offset (50, 0) gives
// q = (8, -12) and d = 8 + 0 - 8 = 0, exactly on the edge, so cover is 0.5. The flat outputs are
// not interpolated, so all vertices of a quad must carry the same values.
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

// Both programs come from one source by replacing the single TEXEL mark. The mark has to stay in
// the shader text, because replace throws when find returns npos. The untextured variant suits
// mode 3 only: a glyph drawn with it would get alpha 0 and vanish.
std::string FragmentShader(bool textured) {
    std::string src = kFragmentShader;
    const std::string mark = "TEXEL";
    src.replace(src.find(mark), mark.size(), textured ? "texture(uTexture, vUV)" : "vec4(0.0)");
    return src;
}

// Mode 3 draws without the texture; any other mode needs it.
bool Textured(const UIVertex& v) { return int(v.params[0] + 0.5f) != 3; }

// Guards g_pendingDeletes, which is shared by all renderers and may be filled from a thread that
// has no GL context.
std::mutex g_deleteMutex;
std::vector<unsigned> g_pendingDeletes;

// Returns 0 on failure, which is never a valid shader name, so the caller can test the result
// directly. The failed shader is already deleted by then.
unsigned Compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("UI shader does not compile: ") + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// The state the UI pass changes, restored afterwards so the 3D renderer finds it as it left it.
struct SavedState {
    GLboolean depth = 0, cull = 0, blend = 0, scissor = 0;
    // There is no entry for the index buffer: that binding belongs to the vertex array object and
    // comes back with it.
    GLint viewport[4] = {}, scissorBox[4] = {}, program = 0, vao = 0, arrayBuffer = 0, texture = 0;
    GLint activeTexture = GL_TEXTURE0, framebuffer = 0, unpack = 4;
    GLint blendSrcRgb = GL_ONE, blendDstRgb = GL_ZERO, blendSrcA = GL_ONE, blendDstA = GL_ZERO;
    GLboolean depthMask = GL_TRUE;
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
        glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
        // The texture binding is kept per unit, and this pass uses unit 0 only. The unit is
        // switched after the caller's active one was read, and it stays at 0 for the uploads that
        // follow.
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
        // Must come before glActiveTexture: unit 0 is still active here, and that is the unit the
        // saved binding was read from.
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        glActiveTexture(GLenum(activeTexture));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(framebuffer));
        glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
        glBlendFuncSeparate(GLenum(blendSrcRgb), GLenum(blendDstRgb), GLenum(blendSrcA), GLenum(blendDstA));
        glDepthMask(depthMask);
    }
};

// The name and uploaded version are references to the caller's fields, so they persist between
// frames. A texture is sent again only when its version differs from the uploaded one; a name of 0
// means it has no GL texture yet.
void UploadTexture(const UITexture& t, unsigned& name, uint64_t& uploaded) {
    if (name && uploaded == t.version()) return;
    bool fresh = name == 0;
    if (fresh) glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (fresh) {
        // Only level 0 is uploaded. The default minifying filter expects mipmaps, and without this
        // setting the texture would be incomplete and sample as black.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width(), t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, t.pixels().data());
    uploaded = t.version();
}

} // namespace

void UIRenderer::QueueTextureDelete(unsigned name) {
    // Only the name is stored here. The GL call waits for a Draw, where a context is known to be
    // current.
    std::lock_guard lock(g_deleteMutex);
    g_pendingDeletes.push_back(name);
}

bool UIRenderer::Init(UIAtlas& atlas) {
    if (m_ready) return true;
    if (m_failed) return false;
    // Each early return below leaves this set, so Draw gives up at once in later frames and the
    // error is not logged every frame. Release clears it, which allows another try.
    m_failed = true; // until everything below worked
    for (int textured = 0; textured < 2; ++textured) {
        const std::string fragment = FragmentShader(textured != 0);
        GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader), fs = Compile(GL_FRAGMENT_SHADER, fragment.c_str());
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            if (fs) glDeleteShader(fs);
            return false;
        }
        // Index 0 is the program without the texture read, index 1 the one with it. Draw picks by
        // the same numbers.
        Program& p = m_programs[textured];
        p.program = glCreateProgram();
        glAttachShader(p.program, vs);
        glAttachShader(p.program, fs);
        glLinkProgram(p.program);
        // A shader attached to a program is only marked here and goes away with the program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p.program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetProgramInfoLog(p.program, sizeof log, nullptr, log);
            Log::Error(std::string("UI shader does not link: ") + log);
            return false;
        }
        p.uScreen = glGetUniformLocation(p.program, "uScreen");
        // This is -1 for the untextured program, whose sampler is never used. GL ignores a uniform
        // set at location -1, so Draw can treat both programs alike.
        p.uTexture = glGetUniformLocation(p.program, "uTexture");
    }

    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glGenBuffers(1, &m_ibo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    // Recorded in the vertex array object, so it has to be bound while m_vao is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    const GLsizei stride = sizeof(UIVertex);
    auto attr = [&](GLuint loc, GLint n, GLenum type, bool norm, size_t offset) {
        glEnableVertexAttribArray(loc);
        // Captures the buffer bound to GL_ARRAY_BUFFER at this moment, so m_vbo must be bound
        // before the attributes are described.
        glVertexAttribPointer(loc, n, type, norm ? GL_TRUE : GL_FALSE, stride, reinterpret_cast<const void*>(offset));
    };
    attr(0, 2, GL_FLOAT, false, offsetof(UIVertex, x));
    attr(1, 2, GL_FLOAT, false, offsetof(UIVertex, u));
    // Colours are four bytes, normalised to the range 0 to 1 for the shader: 255 arrives as 1.0
    // and 51 as 0.2.
    attr(2, 4, GL_UNSIGNED_BYTE, true, offsetof(UIVertex, color));
    attr(3, 4, GL_UNSIGNED_BYTE, true, offsetof(UIVertex, outline));
    attr(4, 4, GL_FLOAT, false, offsetof(UIVertex, params));
    attr(5, 4, GL_FLOAT, false, offsetof(UIVertex, shape));
    glBindVertexArray(0);

    UploadAtlas(atlas, true);
    if (glGetError() != GL_NO_ERROR) {
        Log::Error("UI renderer: GL objects could not be made");
        return false;
    }
    m_failed = false;
    m_ready = true;
    return true;
}

void UIRenderer::UploadAtlas(UIAtlas& atlas, bool force) {
    // TakeChanged is asked first so that it runs on a forced upload too; with the operands
    // swapped, force would skip it.
    if (!atlas.TakeChanged() && !force) return;
    // Earlier frames that sample the atlas may still be queued for drawing (a software rasteriser
    // keeps several). Writing into that texture would stall until all of them are drawn, over a
    // second after a swipe to a car with new letters; new storage costs one copy of the atlas and
    // never waits. The old texture is freed once its frames are done.
    if (m_atlasTexture) glDeleteTextures(1, &m_atlasTexture);
    glGenTextures(1, &m_atlasTexture);
    glBindTexture(GL_TEXTURE_2D, m_atlasTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Atlas rows are one byte per texel and tightly packed. With the default alignment of 4, GL
    // would expect padding after any row whose length is not a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, UIAtlas::kSize, UIAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.pixels().data());
}

// True also covers a frame with nothing to draw. Every return after Save goes through Restore.
bool UIRenderer::Draw(const UIMesh& mesh, UIAtlas& atlas, int width, int height, unsigned framebuffer) {
    if (m_failed) return false;
    // No context current (rendering enabled before the window exists): try again next frame.
    if (!glGetString(GL_VERSION)) return false;
    SavedState saved;
    saved.Save();
    if (!Init(atlas)) {
        saved.Restore();
        return false;
    }
    {
        // Runs before the empty-mesh check, so dropped textures are freed even in frames that draw
        // nothing.
        std::lock_guard lock(g_deleteMutex);
        if (!g_pendingDeletes.empty()) {
            glDeleteTextures(GLsizei(g_pendingDeletes.size()), g_pendingDeletes.data());
            g_pendingDeletes.clear();
        }
    }
    if (mesh.batches.empty() || width <= 0 || height <= 0) {
        saved.Restore();
        return true;
    }
    UploadAtlas(atlas);
    // All image textures are uploaded before the first draw call, so the batch loop can rely on
    // each m_glTexture being a real name.
    for (const auto& b : mesh.batches)
        if (const UITexture* t = b.texture.texture) UploadTexture(*t, t->m_glTexture, t->m_uploadedVersion);

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha uses GL_ONE for the source so that an opaque target stays opaque: alpha 0.5 over 1
    // gives 0.5 + 1 * 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const Program& p : m_programs) {
        // Uniform values belong to the program in use, so the screen size has to be set in each of
        // the two.
        glUseProgram(p.program);
        glUniform2f(p.uScreen, float(width), float(height));
        glUniform1i(p.uTexture, 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mesh.vertices.size() * sizeof(UIVertex)), mesh.vertices.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(),
                 GL_STREAM_DRAW);
    for (const auto& b : mesh.batches) {
        // The atlas is the fallback when a slot names neither a UITexture nor an external texture.
        GLuint tex = m_atlasTexture;
        if (b.texture.texture) tex = b.texture.texture->m_glTexture;
        else if (b.texture.external) tex = b.texture.external;
        glBindTexture(GL_TEXTURE_2D, tex);
        if (b.clip.enabled) {
            // Nothing could show through an empty clip, and glScissor rejects negative sizes,
            // which would leave the previous batch's box in force.
            if (b.clip.w <= 0 || b.clip.h <= 0) continue;
            glEnable(GL_SCISSOR_TEST);
            glScissor(b.clip.x, b.clip.y, b.clip.w, b.clip.h);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // Runs of triangles in drawing order, each with the program it needs.
        const size_t end = size_t(b.firstIndex) + b.indexCount;
        // With firstIndex 6 and indexCount 12, end is 18. If the triangles at 6 and 9 are glyphs
        // and those at 12 and 15 rounded rectangles, last stops at 12, six indices are drawn from
        // byte 24, and the second run draws six from byte 48. The first vertex decides for its
        // whole triangle, so modes must not be mixed within one.
        for (size_t first = b.firstIndex; first + 2 < end;) {
            const bool textured = Textured(mesh.vertices[mesh.indices[first]]);
            size_t last = first + 3;
            while (last + 2 < end && Textured(mesh.vertices[mesh.indices[last]]) == textured) last += 3;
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

void UIRenderer::Release() {
    for (Program& p : m_programs) {
        if (p.program) glDeleteProgram(p.program);
        // Zeroed names and cleared flags bring the renderer back to its starting state, so the
        // next Draw builds everything again, in whichever context is current then.
        p = {};
    }
    if (m_vbo) glDeleteBuffers(1, &m_vbo);
    if (m_ibo) glDeleteBuffers(1, &m_ibo);
    if (m_vao) glDeleteVertexArrays(1, &m_vao);
    if (m_atlasTexture) glDeleteTextures(1, &m_atlasTexture);
    m_vbo = m_ibo = m_vao = m_atlasTexture = 0;
    m_ready = m_failed = false;
}

} // namespace engine
