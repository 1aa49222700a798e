#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector4.h"

namespace engine {

class Shader;
class Texture;

// A shader and the values of its properties ("_Color", the car paint's "_MaskedColor", ...).
// Renderers share materials (a template's copies share one, named materials are shared by name);
// Renderer::material() gives a renderer its own copy before it is changed.
class Material {
public:
    // Null means "Standard".
    explicit Material(const Shader* shader = nullptr);
    Material(const Material& other);
    Material& operator=(const Material&) = delete;
    // Null when the shader name is unknown.
    static std::shared_ptr<Material> Create(const std::string& shaderName, Color color = Color::white());

    // The process-wide material of this name, made with `shaderName` the first time it is asked
    // for ("Terrain", a sky). Everything that names it shares it.
    static std::shared_ptr<Material> Shared(const std::string& name, const std::string& shaderName = "Standard");
    static void ClearShared();

    const std::string& name() const { return m_name; }
    void setName(std::string n) { m_name = std::move(n); }

    const Shader* shader() const { return m_shader; }
    // A null shader is ignored (the material keeps the one it has).
    void setShader(const Shader* shader);

    Color color() const { return GetColor("_Color"); }
    void setColor(Color c) { SetColor("_Color", c); }

    void SetColor(const std::string& property, Color c);
    // The value set, else the shader's default, else white.
    Color GetColor(const std::string& property) const;
    void SetFloat(const std::string& property, float v);
    float GetFloat(const std::string& property) const;
    void SetTexture(const std::string& property, std::shared_ptr<Texture> texture);
    Texture* GetTexture(const std::string& property) const;
    bool HasProperty(const std::string& property) const;

    // The shader's queue unless overridden (-1).
    int renderQueue() const;
    void setRenderQueue(int queue) { m_renderQueue = queue; }

    // Backend side: the stored value of a property, or null.
    const Vector4* FindValue(const std::string& property) const;
    // Changes with every edit, so the backend can skip re-sending unchanged values.
    unsigned long long revision() const { return m_revision; }
    int id() const { return m_id; }

private:
    Vector4* Slot(const std::string& property);

    std::string m_name;
    const Shader* m_shader;
    std::vector<std::pair<std::string, Vector4>> m_values;
    std::vector<std::pair<std::string, std::shared_ptr<Texture>>> m_textures;
    int m_renderQueue = -1;
    unsigned long long m_revision = 0;
    int m_id;
};

} // namespace engine
