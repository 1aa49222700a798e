/*
 * Turns a JSON object template into a tree of nodes and builds live objects from it. Parsing
 * checks each key and compiles component fields into appliers, so bad content throws at load and
 * not at instantiation. Building goes in two passes: first the whole tree of objects and
 * components is created, then the appliers run on the components. That order lets a field refer to
 * an object or component that stands later in the template. References resolve against the new
 * instance's root, and failures in this second pass are logged while the build goes on.
 */
#include "engine/content/Template.h"

#include "engine/core/DataLimits.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

GameObject* InstanceContext::ResolveObject(const std::string& path) const {
    GameObject* go = m_root;
    // An empty path means the root itself. The remap comes last and covers the root too, so a copy
    // gets its own object for "@" just as it does for "@Body".
    if (!path.empty()) {
        Transform* t = m_root->transform()->Find(path);
        if (!t) {
            Log::Error(m_file + ": reference \"@" + path + "\" names no object of the template");
            return nullptr;
        }
        go = t->gameObject();
    }
    return m_remap ? m_remap(go) : go;
}

Component* InstanceContext::ResolveComponent(const std::string& path, const std::string& typeName) const {
    GameObject* go = ResolveObject(path);
    if (!go) return nullptr;
    const ComponentType* type = ComponentRegistry::Get().Find(typeName);
    // The first match in component order wins. isInstance is a dynamic_cast test, so naming a base
    // type also finds components derived from it. An unregistered type name matches nothing and
    // ends in the same logged error.
    for (auto& c : go->components())
        if (type && type->isInstance(*c)) return c.get();
    Log::Error(m_file + ": reference \"@" + path + ":" + typeName + "\": the object has no such component");
    return nullptr;
}

namespace {

// Fills node from j and recurses into its children. where grows into the key path shown in errors,
// such as "$.children[1].components[0].type". depth starts at 0 for the root, while nodes is one
// counter shared by the whole recursion, so it limits the total and not the objects per level.
void ParseNode(const json& j, TemplateNode& node, const std::string& file, const std::string& where, int depth,
               std::size_t& nodes) {
    CompileContext c{file, where};
    if (!j.is_object()) c.Fail("expected an object");
    if (depth > limits::MAX_TEMPLATE_DEPTH)
        c.Fail("nested deeper than " + std::to_string(limits::MAX_TEMPLATE_DEPTH) + " objects");
    if (++nodes > limits::MAX_TEMPLATE_NODES)
        c.Fail("more than " + std::to_string(limits::MAX_TEMPLATE_NODES) + " objects in one template");
    static const char* kKeys[] = {"name", "tag", "layer", "active", "transform", "components", "children"};
    // Unknown keys are refused before anything is read, so a misspelt optional key gives an error
    // instead of silently leaving the default.
    for (auto& [k, v] : j.items()) {
        bool known = false;
        for (const char* kk : kKeys) known |= k == kk;
        if (!known) CompileContext{file, where + "." + k}.Fail("unknown key");
    }
    if (j.contains("name")) {
        if (!j["name"].is_string()) CompileContext{file, where + ".name"}.Fail("expected a string");
        node.name = j["name"].get<std::string>();
    }
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) CompileContext{file, where + ".tag"}.Fail("expected a string");
        node.tag = j["tag"].get<std::string>();
    }
    if (j.contains("layer")) {
        const json& l = j["layer"];
        CompileContext lc{file, where + ".layer"};
        if (l.is_string()) {
            node.layer = Layers::NameToLayer(l.get<std::string>());
            if (node.layer < 0) lc.Fail("unknown layer \"" + l.get<std::string>() + "\"");
        } else if (l.is_number_integer()) {
            // The range is tested on 64 bits before narrowing to int; otherwise 4294967296 could
            // shrink to 0 and pass as a layer.
            if (l.get<std::int64_t>() < 0 || l.get<std::int64_t>() > 31) lc.Fail("expected a layer from 0 to 31");
            node.layer = l.get<int>();
        } else {
            lc.Fail("expected a layer name");
        }
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) CompileContext{file, where + ".active"}.Fail("expected true or false");
        node.active = j["active"].get<bool>();
    }
    if (j.contains("transform")) {
        const json& t = j["transform"];
        if (!t.is_object()) CompileContext{file, where + ".transform"}.Fail("expected an object");
        for (auto& [k, v] : t.items()) {
            CompileContext tc{file, where + ".transform." + k};
            if (k == "position") node.position = ReadVector3(v, tc);
            else if (k == "rotation") node.rotation = ReadRotation(v, tc);
            else if (k == "scale") node.scale = ReadVector3(v, tc);
            else tc.Fail("unknown key");
        }
    }
    if (j.contains("components")) {
        const json& comps = j["components"];
        if (!comps.is_array()) CompileContext{file, where + ".components"}.Fail("expected an array");
        for (size_t i = 0; i < comps.size(); ++i) {
            std::string cw = where + ".components[" + std::to_string(i) + "]";
            const json& cj = comps[i];
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                CompileContext{file, cw}.Fail("expected an object with a \"type\"");
            std::string typeName = cj["type"].get<std::string>();
            const ComponentType* type = ComponentRegistry::Get().Find(typeName);
            if (!type) CompileContext{file, cw + ".type"}.Fail("unknown component type \"" + typeName + "\"");
            TemplateNode::ComponentEntry entry;
            entry.type = type;
            // "type" and "enabled" are taken here before the field lookup, so a component can't
            // use either as the name of a registered field.
            for (auto& [k, v] : cj.items()) {
                if (k == "type") continue;
                CompileContext fc{file, cw + "." + k};
                if (k == "enabled") {
                    if (!v.is_boolean()) fc.Fail("expected true or false");
                    entry.enabled = v.get<bool>();
                    continue;
                }
                auto f = type->fields.find(k);
                if (f == type->fields.end()) fc.Fail("unknown field of " + typeName);
                entry.appliers.push_back(f->second(v, fc));
                // A field without a copier goes into both lists: appliers sets it on a new
                // instance, replay sets it again on a copy of a live object.
                if (!type->copiers.count(k)) entry.replay.push_back(entry.appliers.back());
            }
            node.components.push_back(std::move(entry));
        }
    }
    if (j.contains("children")) {
        const json& ch = j["children"];
        if (!ch.is_array()) CompileContext{file, where + ".children"}.Fail("expected an array");
        // Sized once before the recursion, so the reference to each child node stays valid while
        // that child is parsed.
        node.children.resize(ch.size());
        for (size_t i = 0; i < ch.size(); ++i)
            ParseNode(ch[i], node.children[i], file, where + ".children[" + std::to_string(i) + "]", depth + 1, nodes);
    }
}

// A created component waiting for its fields. entry points into the template's node tree, which
// Build leaves unchanged while the list is in use.
struct Pending {
    Component* component;
    const TemplateNode::ComponentEntry* entry;
};

// Creates the objects parent first and queues their components without running any applier. A
// component refused by keep is skipped, but its object and the children below are still made.
GameObject* BuildNode(const TemplateNode& node, Transform* parent, std::vector<Pending>& pending,
                      const Template::ComponentFilter* keep) {
    GameObject* go = World::Get().CreateGameObject(node.name, parent);
    go->setTag(node.tag);
    go->setLayer(node.layer);
    Transform* t = go->transform();
    t->setLocalPosition(node.position);
    t->setLocalRotation(node.rotation);
    t->setLocalScale(node.scale);
    go->SetActive(node.active);
    for (auto& entry : node.components) {
        if (keep && !(*keep)(*entry.type)) continue;
        auto c = entry.type->create();
        c->setEnabled(entry.enabled);
        // The raw pointer is kept because ownership moves to the object here, while the fields are
        // set later through the pending list.
        Component* raw = go->AttachComponent(std::move(c));
        pending.push_back({raw, &entry});
    }
    for (auto& child : node.children) BuildNode(child, t, pending, keep);
    return go;
}

} // namespace

std::shared_ptr<Template> Template::Parse(const std::string& text, const std::string& resourcePath,
                                          const std::string& fileForErrors) {
    // Size and nesting are checked on the raw text, before the JSON parser spends memory or stack
    // on it.
    if (text.size() > limits::MAX_TEMPLATE_BYTES)
        throw Error(fileForErrors + ": " + std::to_string(text.size()) + " bytes, more than a template may have");
    // The readers below (objects, mesh groups) walk the document recursively.
    if (JsonNestingTooDeepAt(text, limits::MAX_TEMPLATE_JSON_DEPTH) != std::string_view::npos)
        throw Error(fileForErrors + ": nested deeper than " + std::to_string(limits::MAX_TEMPLATE_JSON_DEPTH) + " levels");
    json j;
    try {
        j = json::parse(text);
    } catch (const json::exception& e) { // not JSON, or a number beyond a double
        throw Error(fileForErrors + ": not valid JSON: " + e.what());
    }
    auto t = std::make_shared<Template>();
    t->m_path = resourcePath;
    t->m_file = fileForErrors;
    std::size_t nodes = 0;
    ParseNode(j, t->m_root, fileForErrors, "$", 0, nodes);
    // A root without a name takes the last part of the resource path: "ResAB/Props/Gem" gives
    // "Gem", and a path without a slash is used whole.
    if (t->m_root.name.empty()) {
        auto slash = resourcePath.rfind('/');
        t->m_root.name = slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
    }
    return t;
}

GameObject* Template::Build(const std::string& name, Transform* parent, const Vector3* pos, const Quaternion* rot,
                            const ComponentFilter* keep) const {
    World& world = World::Get();
    // Each way out of the build must reach EndBatch, which is why the outer catch calls it before
    // rethrowing.
    world.BeginBatch();
    std::vector<Pending> pending;
    GameObject* root = nullptr;
    try {
        root = BuildNode(m_root, nullptr, pending, keep);
        root->setName(name);
        // Position and rotation are set while the root still has no parent. The flag passed to
        // SetParent is true just when a position was given; without one, the template's placement
        // is kept as it was read.
        if (pos) root->transform()->setPosition(*pos);
        if (rot) root->transform()->setRotation(*rot);
        if (parent) root->transform()->SetParent(parent, pos != nullptr);
        InstanceContext ctx(root, m_file);
        // Only a template held by a shared pointer can be pointed back to by its instances.
        std::shared_ptr<const Template> self = weak_from_this().lock();
        for (auto& p : pending) {
            // Only components with replay fields need to remember their origin, since the other
            // fields can be copied from the live values.
            if (self && !p.entry->replay.empty())
                p.component->SetTemplateOrigin(std::make_shared<TemplateOrigin>(TemplateOrigin{self, p.entry, root, nullptr}));
            for (auto& apply : p.entry->appliers) {
                // Caught per applier, so one failing field costs neither the component's other
                // fields nor the rest of the instance.
                try {
                    apply(*p.component, ctx);
                } catch (...) {
                    LogCurrentException(m_file + ": ");
                }
            }
        }
    } catch (...) {
        world.EndBatch();
        throw;
    }
    world.EndBatch();
    return root;
}

GameObject* Template::Instantiate(Transform* parent) const { return Build(m_root.name + "(Clone)", parent, nullptr, nullptr); }

GameObject* Template::Instantiate(Vector3 position, Quaternion rotation, Transform* parent) const {
    return Build(m_root.name + "(Clone)", parent, &position, &rotation);
}

GameObject* Template::InstantiateAs(const std::string& name, Transform* parent) const {
    return Build(name, parent, nullptr, nullptr);
}

GameObject* Template::InstantiateOnly(const std::string& name, const ComponentFilter& keep) const {
    // A reference to a component that keep left out resolves to null and is logged, since the
    // fields of the kept components are still applied.
    return Build(name, nullptr, nullptr, nullptr, &keep);
}

std::any& Template::SharedData(const std::string& key) const {
    std::lock_guard lock(m_sharedMutex);
    // The first use of a key inserts an empty any for the component to fill. Entries of a std::map
    // don't move, so the returned reference survives later insertions.
    return m_shared[key];
}

std::shared_ptr<const Template> TemplateRef::get() const {
    // Loading waits until this call, and compiling a field stores just the path, so a template can
    // name itself without endless loading.
    if (m_path.empty()) return nullptr;
    return Resources::LoadTemplate(m_path);
}

} // namespace engine
