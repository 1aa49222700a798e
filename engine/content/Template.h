#pragma once
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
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
    // remap, when given, turns each resolved object into the one that stands for it (a copy's).
    InstanceContext(GameObject* root, const std::string& file, std::function<GameObject*(GameObject*)> remap = {})
        : m_root(root), m_file(file), m_remap(std::move(remap)) {}
    GameObject* root() const { return m_root; }
    const std::string& file() const { return m_file; }
    // "" or "Body/WheelFL" below the root; null (and logged) when missing.
    GameObject* ResolveObject(const std::string& path) const;
    // The component of the registered type name on that object, or null.
    Component* ResolveComponent(const std::string& path, const std::string& typeName) const;

private:
    GameObject* m_root;
    const std::string& m_file;
    std::function<GameObject*(GameObject*)> m_remap;
};

using FieldApplier = std::function<void(Component&, const InstanceContext&)>;

// One object of a template, with its components' fields already compiled into appliers.
struct TemplateNode {
    struct ComponentEntry {
        const ComponentType* type = nullptr;
        bool enabled = true;
        std::vector<FieldApplier> appliers;
        // The appliers of the fields a copy cannot take from the live component (no copier):
        // replayed on copies, with references resolved in the instance and mapped into the copy.
        std::vector<FieldApplier> replay;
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
class Template : public std::enable_shared_from_this<Template> {
public:
    // Throws engine::Error("<file>: <key>: <what>") on unknown types, fields or bad values.
    static std::shared_ptr<Template> Parse(const std::string& text, const std::string& resourcePath,
                                           const std::string& fileForErrors);

    const std::string& path() const { return m_path; }
    const std::string& file() const { return m_file; }
    const TemplateNode& root() const { return m_root; }
    const std::string& name() const { return m_root.name; }

    // A copy named after the template followed by "(Clone)".
    GameObject* Instantiate(Transform* parent = nullptr) const;
    GameObject* Instantiate(Vector3 position, Quaternion rotation, Transform* parent = nullptr) const;
    // A copy keeping the template's own name (scene files).
    GameObject* InstantiateAs(const std::string& name, Transform* parent = nullptr) const;
    // A copy with only the components `keep` accepts, the objects and their placements all there: a
    // look-alike that takes no part in the world (its renderers without the body, colliders and scripts).
    using ComponentFilter = std::function<bool(const ComponentType&)>;
    GameObject* InstantiateOnly(const std::string& name, const ComponentFilter& keep) const;

    // Shared per-template data that components build once (keyed by the component).
    std::any& SharedData(const std::string& key) const;

private:
    GameObject* Build(const std::string& name, Transform* parent, const Vector3* pos, const Quaternion* rot,
                      const ComponentFilter* keep = nullptr) const;

    std::string m_path;
    std::string m_file;
    TemplateNode m_root;
    mutable std::map<std::string, std::any> m_shared;
    mutable std::mutex m_sharedMutex;
};

// Where a component of an instance came from: its template entry, the instance's root (against
// which the entry's "@" references resolve) and, for a copy of a live object, which object of the
// instance each object of the copy stands for.
struct TemplateOrigin {
    struct Remap {
        std::unordered_map<const LifeBlock*, Ref<GameObject>> to; // by the instance object's life block
        std::vector<std::shared_ptr<LifeBlock>> keys;             // held, so no new object reuses one
    };
    std::shared_ptr<const Template> source;
    const TemplateNode::ComponentEntry* entry = nullptr;
    Ref<GameObject> root;
    std::shared_ptr<const Remap> remap; // null for the instance itself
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
