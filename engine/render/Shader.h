#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector4.h"
#include "engine/render/GpuResource.h"

namespace engine {

enum class BlendMode { Opaque, Alpha, Additive };

// A material property a shader reads; its GLSL uniform has the same name ("_Color").
struct ShaderProperty {
    enum class Kind { Color, Float, Texture };
    std::string name;
    Kind kind = Kind::Color;
    Vector4 defaultValue{1, 1, 1, 1};
};

// A shader by name ("Standard", "Unlit", "Transparent", "CarPaint", "Ghost", ...): GLSL ES 3.00 sources,
// the properties it reads and its fixed render state. The set is built in; materials refer to
// shaders by these names, and Find is the lookup by name. The GL program is compiled on first use.
class Shader {
public:
    struct Desc {
        std::string name;
        std::string vertexSource, fragmentSource;
        std::vector<ShaderProperty> properties;
        int renderQueue = 2000; // below 2500 opaque, drawn front to back; above, blended back to front
        BlendMode blend = BlendMode::Opaque;
        bool depthWrite = true;
        bool cullBack = true;
        bool polygonOffset = false; // decals on a surface (skid marks)
        // Drawn as the sky: this many vertices with no buffers, which its vertex shader places
        // on the screen from gl_VertexID, over a clear to its colour property skyClear (what it
        // shows wherever it draws nothing; none: it draws everywhere).
        int skyVertices = 3;
        std::string skyClear{};
        // The vertex stage for many copies in one draw: each copy's model and normal matrices come
        // as per-instance attributes (locations 4-7 and 8-10) instead of uModel and uNormalMatrix,
        // and the same arithmetic runs on them. Empty: the shader is never drawn instanced.
        std::string instancedVertexSource{};
    };

    // Null for an unknown name.
    static const Shader* Find(const std::string& name);
    static const Shader* Standard();
    static std::vector<std::string> Names();
    static const Shader* Particles();

    // The "Particles" puff is a disc at full alpha out to kPuffSoftFrom of its radius, then fading
    // smoothly to nothing at the rim. PuffVisibleRadius is the fraction of the radius outside which
    // a puff of this alpha moves no 8-bit pixel by half a step (0: the whole puff is invisible).
    static constexpr float kPuffSoftFrom = 0.35f;
    static float PuffVisibleRadius(float alpha);

    explicit Shader(Desc desc) : m_desc(std::move(desc)) {}
    const std::string& name() const { return m_desc.name; }
    const Desc& desc() const { return m_desc; }
    int renderQueue() const { return m_desc.renderQueue; }
    bool transparent() const { return m_desc.renderQueue >= 2500; }
    const ShaderProperty* FindProperty(const std::string& name) const;

    GpuResource* gpu() const { return m_gpu.get(); }
    void SetGpu(std::unique_ptr<GpuResource> r) const { m_gpu = std::move(r); }
    bool instanceable() const { return !m_desc.instancedVertexSource.empty(); }
    GpuResource* instancedGpu() const { return m_instancedGpu.get(); }
    void SetInstancedGpu(std::unique_ptr<GpuResource> r) const { m_instancedGpu = std::move(r); }

private:
    Desc m_desc;
    mutable std::unique_ptr<GpuResource> m_gpu;
    mutable std::unique_ptr<GpuResource> m_instancedGpu;
};

} // namespace engine
