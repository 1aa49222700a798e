// The bare draw a rendered frame is measured against: the indexed meshes a camera sees (its layers
// and frustum, as the renderer culls them), drawn with the standard shader, one program, uniforms
// and glDrawElements per mesh, near to far, nothing else. Meshes are uploaded once, on first sight.
#pragma once
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace benchdraw {

// Splits a bare draw into untimed preparation and a replay. Prepare links the program once.
// Collect turns the visible renderers into self-contained items sorted by distance, uploading new
// meshes on the way. Draw walks that list without culling, sorting or uploading. Camera, light and
// fog are read afresh in Draw, while model matrices and colours are those of the last Collect.
// Call Prepare before Draw, Collect whenever the scene or view changes, and Forget before
// collecting from another scene.
class BareDraw {
public:
    // Needs the GL context current.
    void Prepare() {
        const engine::Shader::Desc& d = engine::Shader::Find("Standard")->desc();
        m_program = glCreateProgram();
        glAttachShader(m_program, Compile(GL_VERTEX_SHADER, d.vertexSource));
        glAttachShader(m_program, Compile(GL_FRAGMENT_SHADER, d.fragmentSource));
        glLinkProgram(m_program);
        // A name the linked program does not use gives -1, and GL silently ignores a glUniform
        // call on location -1.
        auto loc = [&](const char* n) { return glGetUniformLocation(m_program, n); };
        uModel = loc("uModel");
        uNormal = loc("uNormalMatrix");
        uViewProj = loc("uViewProj");
        uCam = loc("uCameraPos");
        uLightDir = loc("uLightDir");
        uLightColor = loc("uLightColor");
        uAmbient = loc("uAmbient");
        uFogColor = loc("uFogColor");
        uFogParams = loc("uFogParams");
        uColor = loc("_Color");
    }

    // What the camera sees now.
    void Collect(engine::Camera& cam) {
        m_items.clear();
        triangles = 0;
        // Built once per Collect, so every renderer is tested against the same view.
        engine::Frustum f = engine::Frustum::FromMatrix(cam.viewProjectionMatrix());
        std::vector<std::pair<float, Item>> found;
        for (engine::Renderer* r : engine::Renderer::All()) {
            // Other kinds of renderer fail the cast and are left out, as are meshes without
            // indices.
            auto* mr = dynamic_cast<engine::MeshRenderer*>(r);
            if (!mr || !mr->mesh() || mr->mesh()->indices().empty()) continue;
            // The mask has one bit per layer: layer 3 is tested with 1 << 3, which is 8.
            if (!(cam.cullingMask & (1 << mr->gameObject()->layer())) || !f.Intersects(mr->bounds()))
                continue;
            const engine::Mesh* m = mr->mesh().get();
            Item item{Upload(m), GLsizei(m->indices().size()), mr->transform()->localToWorldMatrix(), {}, {},
                      false};
            // Normals need the inverse transposed to stay perpendicular to their surface under
            // uneven scale. The loop swaps the indices: c 1, rr 2 fills slot 5 from inv.m[2][1].
            engine::Matrix4x4 inv = item.model.inverse();
            for (int c = 0; c < 3; ++c)
                for (int rr = 0; rr < 3; ++rr)
                    item.normalMatrix[c * 3 + rr] = inv.m[rr][c];
            item.color = mr->sharedMaterial() ? mr->sharedMaterial()->color() : engine::Color::white();
            // A negative determinant means the scale mirrors the mesh, which reverses the winding
            // of its triangles on screen.
            item.mirrored = item.model.determinant3x3() < 0;
            // Three indices make a triangle, so 36 indices add 12.
            triangles += item.indexCount / 3;
            found.push_back({(mr->bounds().center - cam.transform()->position()).magnitude(), item});
        }
        // Near first, as the frame draws its opaque meshes, so early depth rejection is the same.
        std::stable_sort(found.begin(), found.end(), [](auto& x, auto& y) { return x.first < y.first; });
        for (auto& [distance, item] : found)
            m_items.push_back(item);
        // Upload leaves a new vertex array bound; unbinding it keeps later buffer and attribute
        // calls from changing that mesh.
        glBindVertexArray(0);
    }

    void Draw(engine::Camera& cam, int width, int height) const {
        engine::Matrix4x4 vp = cam.viewProjectionMatrix();
        engine::Vector3 cp = cam.transform()->position();
        engine::Light* light = engine::Light::Main();
        // Without a main light the direction is straight down and the colour black, so the
        // uniforms are still set to defined values.
        engine::Vector3 ld = light ? light->direction() : engine::Vector3{0, -1, 0};
        engine::Color lc = light ? light->color * light->intensity : engine::Color::black();
        engine::Color amb = engine::RenderSettings::ambientLight(), fog = engine::RenderSettings::fogColor();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        // The scissor test and the depth mask both limit glClear, so they are set before it;
        // otherwise state left by the renderer could leave part of the old picture or depth in
        // place.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glClearColor(fog.r, fog.g, fog.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glUseProgram(m_program);
        glUniformMatrix4fv(uViewProj, 1, GL_FALSE, vp.data());
        glUniform3f(uCam, cp.x, cp.y, cp.z);
        glUniform3f(uLightDir, ld.x, ld.y, ld.z);
        glUniform3f(uLightColor, lc.r, lc.g, lc.b);
        glUniform3f(uAmbient, amb.r, amb.g, amb.b);
        glUniform3f(uFogColor, fog.r, fog.g, fog.b);
        glUniform3f(uFogParams, engine::RenderSettings::fogStartDistance(),
                    engine::RenderSettings::fogEndDistance(), 1);
        for (const Item& it : m_items) {
            // Clockwise triangles are front faces here. A mirrored model turns them
            // counter-clockwise, and without the switch back-face culling would drop its visible
            // side.
            glFrontFace(it.mirrored ? GL_CCW : GL_CW);
            glUniformMatrix4fv(uModel, 1, GL_FALSE, it.model.data());
            glUniformMatrix3fv(uNormal, 1, GL_FALSE, it.normalMatrix);
            glUniform4f(uColor, it.color.r, it.color.g, it.color.b, it.color.a);
            // The vertex array also remembers its index buffer, so the null pointer below means
            // offset 0 in that buffer.
            glBindVertexArray(it.vao);
            glDrawElements(GL_TRIANGLES, it.indexCount, GL_UNSIGNED_INT, nullptr);
        }
        glBindVertexArray(0);
    }

    // Meshes of another scene may come at the same addresses.
    void Forget() {
        for (auto& [mesh, vao] : m_uploaded)
            glDeleteVertexArrays(1, &vao);
        m_uploaded.clear();
        // The items hold the vertex array names just deleted, so they go too; Draw then only
        // clears the screen until the next Collect.
        m_items.clear();
    }

    size_t draws() const { return m_items.size(); }
    // Sum over the items of the last Collect.
    long triangles = 0;

private:
    struct Item {
        GLuint vao;
        GLsizei indexCount;
        engine::Matrix4x4 model;
        float normalMatrix[9];
        engine::Color color;
        bool mirrored;
    };

    static GLuint Compile(GLenum stage, const std::string& src) {
        GLuint s = glCreateShader(stage);
        const char* t = src.c_str();
        // A null length array tells GL that the source ends at its terminating zero.
        glShaderSource(s, 1, &t, nullptr);
        glCompileShader(s);
        return s;
    }

    // The mesh in the same vertex layout as the renderer's.
    GLuint Upload(const engine::Mesh* m) {
        auto it = m_uploaded.find(m);
        // Found by address alone: a mesh whose contents change after its first upload keeps
        // drawing the old geometry until Forget.
        if (it != m_uploaded.end()) return it->second;
        GLuint vao, buffers[2];
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m->vertices().size() * sizeof(engine::MeshVertex)),
                     m->vertices().data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m->indices().size() * sizeof(uint32_t)),
                     m->indices().data(), GL_STATIC_DRAW);
        // The offsets below must match engine::MeshVertex: floats at 0 and 12, four bytes at 24,
        // two floats at 28. The bytes are normalized, so 255 reaches the shader as 1.0.
        const GLsizei stride = sizeof(engine::MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(24));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(28));
        m_uploaded.emplace(m, vao);
        return vao;
    }

    GLuint m_program = 0;
    GLint uModel = -1, uNormal = -1, uViewProj = -1, uCam = -1, uLightDir = -1, uLightColor = -1,
          uAmbient = -1, uFogColor = -1, uFogParams = -1, uColor = -1;
    std::vector<Item> m_items;
    std::map<const engine::Mesh*, GLuint> m_uploaded;
};

} // namespace benchdraw
