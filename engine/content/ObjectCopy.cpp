/*
 * Copies a live object tree in two passes. CopyNode first builds all the objects and empty
 * components, noting in a CopyContext which copy stands for which original; only then does
 * Instantiate fill the fields, because a reference may point to an object anywhere in the tree.
 * Components that came from a template also have their replay steps run again, with the objects
 * those steps find redirected to the copy through a remap table.
 */
#include "engine/content/ObjectCopy.h"

#include <map>
#include <utility>
#include <vector>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/Error.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {

// An original and its still unfilled copy, held until the whole tree exists.
struct ComponentPair {
    const Component* original;
    Component* copy;
};

// Adds every object and component it makes to ctx, parents before children, and leaves component
// fields at their defaults. The pairs it appends are the work list for the second pass.
GameObject* CopyNode(const GameObject& original, Transform* parent, CopyContext& ctx, std::vector<ComponentPair>& pairs) {
    auto& registry = ComponentRegistry::Get();
    GameObject* go = World::Get().CreateGameObject(original.name(), parent);
    ctx.Add(original, *go);
    go->setTag(original.tag());
    go->setLayer(original.layer());
    const Transform* from = original.transform();
    Transform* to = go->transform();
    to->setLocalPosition(from->localPosition());
    to->setLocalRotation(from->localRotation());
    to->setLocalScale(from->localScale());
    go->SetActive(original.activeSelf());
    for (auto& c : original.components()) {
        if (!c->isAlive()) continue;
        std::string typeName = registry.NameOf(*c);
        const ComponentType* type = registry.Find(typeName);
        // Nothing is added to ctx here, so a copied Ref to this component keeps pointing at the
        // original. It also means pairs holds registered types only.
        if (!type) {
            Log::Error("Instantiate: \"" + original.name() + "\" has a " + typeName +
                       ", which is not a registered component type: the copy goes without it");
            continue;
        }
        auto made = type->create();
        made->setEnabled(c->enabled());
        Component* copy = go->AttachComponent(std::move(made));
        ctx.Add(*c, *copy);
        pairs.push_back({c.get(), copy});
    }
    for (const Transform* child : from->children()) CopyNode(*child->gameObject(), to, ctx, pairs);
    return go;
}

// Which object of each template instance the copy's objects stand for, continuing the original's own
// map when the original is itself a copy.
std::shared_ptr<const TemplateOrigin::Remap> ContinueRemap(const TemplateOrigin& origin, const CopyContext& ctx,
                                                           const std::vector<const GameObject*>& copied) {
    auto remap = std::make_shared<TemplateOrigin::Remap>();
    // The table is keyed by the raw LifeBlock address; holding the shared pointer in keys keeps
    // that address from being reused by another object while the table exists.
    auto keep = [&](const std::shared_ptr<LifeBlock>& key, GameObject* target) {
        remap->to[key.get()] = target;
        remap->keys.push_back(key);
    };
    // The keys stay the objects of the first template instance, however long the chain of copies.
    // If T was copied to A, the table holds T to A; copying A to B gives T to B. An object outside
    // the copied tree keeps its old target.
    if (origin.remap) {
        for (size_t i = 0; i < origin.remap->keys.size(); ++i) {
            const auto& key = origin.remap->keys[i];
            GameObject* standsFor = origin.remap->to.at(key.get()).get();
            auto* copy = static_cast<GameObject*>(ctx.Find(standsFor));
            keep(key, copy ? copy : standsFor);
        }
    } else {
        // First copy of a template instance: each original is its own key and leads directly to
        // its copy.
        for (const GameObject* go : copied) keep(go->lifeBlock(), static_cast<GameObject*>(ctx.Find(go)));
    }
    return remap;
}

void CollectObjects(const GameObject& go, std::vector<const GameObject*>& out) {
    out.push_back(&go);
    for (const Transform* child : go.transform()->children()) CollectObjects(*child->gameObject(), out);
}

} // namespace

// Returns the root of the copy. BeginBatch is matched by EndBatch on both ways out, and an
// exception is passed on to the caller.
GameObject* Instantiate(const GameObject& original, Transform* parent) {
    World& world = World::Get();
    world.BeginBatch();
    CopyContext ctx;
    std::vector<ComponentPair> pairs;
    GameObject* root = nullptr;
    try {
        // Built without a parent and attached afterwards: parent may lie inside original, and
        // CopyNode would then be adding to a tree whose children it is still walking.
        root = CopyNode(original, nullptr, ctx, pairs);
        root->setName(original.name() + "(Clone)");
        if (parent) root->transform()->SetParent(parent, false);
        std::vector<const GameObject*> copied;
        CollectObjects(original, copied);
        auto& registry = ComponentRegistry::Get();
        // One map per template instance the originals came from, shared by their copies.
        std::map<std::pair<const GameObject*, const TemplateOrigin::Remap*>, std::shared_ptr<const TemplateOrigin::Remap>> remaps;
        // Named references, not structured bindings: the web compiler cannot capture those in lambdas.
        for (auto& pair : pairs) {
            const Component* from = pair.original;
            Component* to = pair.copy;
            // Not null, since CopyNode pairs only components whose type it found.
            const ComponentType* type = registry.Find(registry.NameOf(*from));
            for (auto& entry : type->copiers) {
                const auto& copy = entry.second;
                GuardedCall([&] { copy(*from, *to, ctx); }, "Instantiate: " + type->name + "." + entry.first + ": ");
            }
            const auto& origin = from->templateOrigin();
            GameObject* instanceRoot = origin ? origin->root.get() : nullptr;
            // Without a template origin, or once the instance's root is gone, there is nothing to
            // resolve paths against, so the copied fields are all the component gets.
            if (!instanceRoot) continue;
            // The remap pointer is part of the key because an instance and a copy of it share the
            // same root but need different tables.
            auto& remap = remaps[{instanceRoot, origin->remap.get()}];
            if (!remap) remap = ContinueRemap(*origin, ctx, copied);
            // Paths are looked up in the original instance, then each object found is swapped for
            // its copy. One with no entry, or whose target is gone, is returned unchanged.
            InstanceContext ic(instanceRoot, origin->source->file(), [&remap](GameObject* go) -> GameObject* {
                auto it = remap->to.find(go->lifeBlock().get());
                return it != remap->to.end() && it->second ? it->second.get() : go;
            });
            for (auto& apply : origin->entry->replay)
                GuardedCall([&] { apply(*to, ic); }, origin->source->file() + ": ");
            // Keeps the original instance's root and stores the new table, so copying this copy
            // later continues from it in ContinueRemap.
            to->SetTemplateOrigin(std::make_shared<TemplateOrigin>(
                TemplateOrigin{origin->source, origin->entry, origin->root, remap}));
        }
    } catch (...) {
        world.EndBatch();
        throw;
    }
    world.EndBatch();
    return root;
}

} // namespace engine
