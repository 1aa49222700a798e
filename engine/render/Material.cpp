/*
 * Keeps a material's own property values in short lists laid over its shader's defaults. Writes to
 * values, textures or the shader raise the revision, while reads look in the material first and
 * fall back to the shader. Named materials come from one process-wide map guarded by a mutex.
 */
#include "engine/render/Material.h"

#include <atomic>
#include <map>
#include <mutex>

#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {
// Atomic, so materials made on different threads still get distinct ids.
std::atomic<int> g_nextId{1};

struct SharedMaterials {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<Material>> byName;
};
SharedMaterials& Shared() {
    static SharedMaterials s;
    return s;
}
} // namespace

Material::Material(const Shader* shader) : m_shader(shader ? shader : Shader::Standard()), m_id(g_nextId++) {}

// A copy gets its own id, and its revision restarts at 0. The values are duplicated, but the
// textures are shared with the original through their pointers.
Material::Material(const Material& other)
    : m_name(other.m_name), m_shader(other.m_shader), m_values(other.m_values), m_textures(other.m_textures),
      m_renderQueue(other.m_renderQueue), m_id(g_nextId++) {}

std::shared_ptr<Material> Material::Create(const std::string& shaderName, Color color) {
    const Shader* s = Shader::Find(shaderName);
    if (!s) return nullptr;
    auto m = std::make_shared<Material>(s);
    if (s->FindProperty("_Color")) m->setColor(color);
    return m;
}

std::shared_ptr<Material> Material::Shared(const std::string& name, const std::string& shaderName) {
    // The engine:: prefix reaches the free function; a bare Shared would name this static method.
    auto& s = engine::Shared();
    std::lock_guard lock(s.mutex);
    // The first caller decides the shader; later calls get the same material whatever shaderName
    // they pass.
    auto& slot = s.byName[name];
    if (!slot) {
        const Shader* shader = Shader::Find(shaderName);
        // An unknown shader name gives null here, which the constructor turns into Standard,
        // whereas Create returns null.
        slot = std::make_shared<Material>(shader);
        slot->setName(name);
    }
    return slot;
}

void Material::ClearShared() {
    auto& s = engine::Shared();
    std::lock_guard lock(s.mutex);
    // Drops only the map's references, so a material still held elsewhere lives on, and the next
    // request for its name makes a new one.
    s.byName.clear();
}

void Material::setShader(const Shader* shader) {
    if (!shader) return;
    m_shader = shader;
    ++m_revision;
}

// Counts an edit even before the caller writes. The pointer is good only until another property is
// added, since that can move the vector's storage.
Vector4* Material::Slot(const std::string& property) {
    ++m_revision;
    for (auto& [k, v] : m_values)
        if (k == property) return &v;
    m_values.emplace_back(property, Vector4{});
    return &m_values.back().second;
}

const Vector4* Material::FindValue(const std::string& property) const {
    for (auto& [k, v] : m_values)
        if (k == property) return &v;
    return nullptr;
}

void Material::SetColor(const std::string& property, Color c) { *Slot(property) = {c.r, c.g, c.b, c.a}; }

Color Material::GetColor(const std::string& property) const {
    if (const Vector4* v = FindValue(property)) return {v->x, v->y, v->z, v->w};
    if (const ShaderProperty* p = m_shader->FindProperty(property))
        return {p->defaultValue.x, p->defaultValue.y, p->defaultValue.z, p->defaultValue.w};
    return Color::white();
}

// A float lives in x, so GetFloat on a property set as a colour returns its red.
void Material::SetFloat(const std::string& property, float v) { *Slot(property) = {v, 0, 0, 0}; }

float Material::GetFloat(const std::string& property) const {
    if (const Vector4* v = FindValue(property)) return v->x;
    if (const ShaderProperty* p = m_shader->FindProperty(property)) return p->defaultValue.x;
    return 0;
}

void Material::SetTexture(const std::string& property, std::shared_ptr<Texture> texture) {
    ++m_revision;
    for (auto& [k, t] : m_textures)
        if (k == property) {
            // A null texture keeps its entry, and GetTexture then answers null as if none had been
            // set.
            t = std::move(texture);
            return;
        }
    m_textures.emplace_back(property, std::move(texture));
}

Texture* Material::GetTexture(const std::string& property) const {
    for (auto& [k, t] : m_textures)
        if (k == property) return t.get();
    return nullptr;
}

bool Material::HasProperty(const std::string& property) const { return m_shader->FindProperty(property) != nullptr; }

int Material::renderQueue() const { return m_renderQueue >= 0 ? m_renderQueue : m_shader->renderQueue(); }

} // namespace engine
