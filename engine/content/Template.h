#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class Component;
class GameObject;
class Transform;
class ComponentType;

// Resolves "@path" and "@path:Type" references inside one instantiated copy.
class InstanceContext {
public:
    InstanceContext(GameObject* root, const std::string& file) : m_root(root), m_file(file) {}
    GameObject* root() const { return m_root; }
    const std::string& file() const { return m_file; }
    // "" or "Body/WheelFL" below the root; null (and logged) when missing.
    GameObject* ResolveObject(const std::string& path) const;
    // The component of the registered type name on that object, or null.
    Component* ResolveComponent(const std::string& path, const std::string& typeName) const;

private:
    GameObject* m_root;
    const std::string& m_file;
};

using FieldApplier = std::function<void(Component&, const InstanceContext&)>;

// One object of a template, with its components' fields already compiled into appliers.
struct TemplateNode {
    struct ComponentEntry {
        const ComponentType* type = nullptr;
        bool enabled = true;
        std::vector<FieldApplier> appliers;
    };
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale = Vector3::one();
    std::vector<ComponentEntry> components;
    std::vector<TemplateNode> children;
};

// An object template (prefab) loaded from JSON: parsed and compiled once, instantiated cheaply.
// Anything heavy a component needs (meshes, shapes) is built at compile time and shared by copies.
class Template {
public:
    // Throws engine::Error("<file>: <key>: <what>") on unknown types, fields or bad values.
    static std::shared_ptr<Template> Parse(const std::string& text, const std::string& resourcePath,
                                           const std::string& fileForErrors);

    const std::string& path() const { return m_path; }
    const TemplateNode& root() const { return m_root; }
    const std::string& name() const { return m_root.name; }

    // A copy named after the template followed by "(Clone)".
    GameObject* Instantiate(Transform* parent = nullptr) const;
    GameObject* Instantiate(Vector3 position, Quaternion rotation, Transform* parent = nullptr) const;
    // A copy keeping the template's own name (scene files).
    GameObject* InstantiateAs(const std::string& name, Transform* parent = nullptr) const;

    // Shared per-template data that components build once (keyed by the component).
    std::any& SharedData(const std::string& key) const;

private:
    GameObject* Build(const std::string& name, Transform* parent, const Vector3* pos, const Quaternion* rot) const;

    std::string m_path;
    std::string m_file;
    TemplateNode m_root;
    mutable std::map<std::string, std::any> m_shared;
    mutable std::mutex m_sharedMutex;
};

// A reference to another template written "res:Path/To/Template"; loaded on first use.
class TemplateRef {
public:
    TemplateRef() = default;
    explicit TemplateRef(std::string path) : m_path(std::move(path)) {}
    const std::string& path() const { return m_path; }
    bool empty() const { return m_path.empty(); }
    std::shared_ptr<const Template> get() const;

private:
    std::string m_path;
};

} // namespace engine
