/*
 * Copies template-made objects by working out which file, and which part of it, the original came
 * from. Remember enters whole instances in a table keyed by instance id. Instantiate climbs from
 * the original to the nearest entry, turns the names below it into a part path and builds that
 * part through LoadPart, which caches parsed parts. Each copy gets an entry of its own, so it can
 * be copied in turn. Both tables are static and last until Clear.
 */
#include "game/ui/TemplateCopies.h"

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace drift {

namespace {

struct Source {
    engine::Ref<engine::GameObject> object;
    std::string resourcePath;
    std::string partPath; // "" for the whole template
};

std::map<int, Source>& Sources() {
    static std::map<int, Source> m;
    return m;
}

// Parsed parts, keyed by resource path, "#" and part path, so a list with many rows parses its row
// template once.
std::map<std::string, std::shared_ptr<engine::Template>>& Parts() {
    static std::map<std::string, std::shared_ptr<engine::Template>> m;
    return m;
}

// Drops entries whose object is gone. erase returns the following iterator, so the loop never
// advances from a removed element.
void Prune() {
    for (auto it = Sources().begin(); it != Sources().end();)
        it = it->second.object ? std::next(it) : Sources().erase(it);
}

// Follows the names in partPath down the "children" arrays; an empty path gives the root. Among
// siblings with equal names the first one wins. The result points into root, so root must outlive
// it.
const nlohmann::json* FindPart(const nlohmann::json& root, const std::string& partPath) {
    const nlohmann::json* node = &root;
    size_t start = 0;
    while (start < partPath.size()) {
        size_t slash = partPath.find('/', start);
        std::string name = partPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // For "List/Row" the first pass takes "List" and sets start to 5; the second finds no
        // slash, takes "Row" and sets start to 8, the length, which ends the loop.
        start = slash == std::string::npos ? partPath.size() : slash + 1;
        const nlohmann::json* next = nullptr;
        if (node->contains("children") && (*node)["children"].is_array())
            for (const auto& c : (*node)["children"])
                if (c.is_object() && c.value("name", std::string()) == name) {
                    next = &c;
                    break;
                }
        if (!next) return nullptr;
        node = next;
    }
    return node;
}

std::shared_ptr<engine::Template> LoadPart(const std::string& resourcePath, const std::string& partPath) {
    std::string key = resourcePath + "#" + partPath;
    if (auto it = Parts().find(key); it != Parts().end()) return it->second;
    auto file = engine::Resources::Resolve(resourcePath, {".prefab.json"});
    if (!file) return nullptr;
    std::ifstream in(*file);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, malformed JSON comes back as a discarded value, so it ends in a
    // null result like a missing file.
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) return nullptr;
    const nlohmann::json* part = FindPart(doc, partPath);
    if (!part) return nullptr;
    // The part is written back to text because Parse takes a string. Failures above return before
    // the cache is filled, so a later call tries the file again.
    auto made = engine::Template::Parse(part->dump(), key, file->string());
    Parts()[key] = made;
    return made;
}

} // namespace

void TemplateCopies::Remember(engine::GameObject* root, const std::string& resourcePath) {
    if (!root) return;
    Prune();
    Sources()[root->instanceId()] = Source{root, resourcePath, ""};
}

engine::GameObject* TemplateCopies::Instantiate(engine::GameObject* original, engine::Transform* parent) {
    if (!original) return nullptr;
    // The nearest remembered ancestor, and the names from it down to the original.
    std::vector<std::string> names;
    const Source* source = nullptr;
    for (engine::Transform* t = original->transform(); t; t = t->parent()) {
        auto it = Sources().find(t->gameObject()->instanceId());
        // The id alone is not enough: the entry must still refer to this very object, so a stale
        // entry under the same id is passed over.
        if (it != Sources().end() && it->second.object.get() == t->gameObject()) {
            source = &it->second;
            break;
        }
        // The remembered ancestor's own name is not collected, since part paths start below it.
        // The names are the current ones, so an object renamed at run time no longer matches its
        // template.
        names.push_back(t->gameObject()->name());
    }
    if (!source) {
        engine::Log::Error("Cannot copy \"" + original->name() + "\": it was not made from a known template");
        return nullptr;
    }
    std::string partPath = source->partPath;
    // The names were gathered from the bottom up, so they are joined in reverse: source part
    // "List" with names {"Label", "Row"} gives "List/Row/Label".
    for (auto it = names.rbegin(); it != names.rend(); ++it) partPath += (partPath.empty() ? "" : "/") + *it;
    // Copied out of the entry because source points into the map, and Prune below may erase that
    // entry before the path is used again.
    std::string resourcePath = source->resourcePath;
    auto part = LoadPart(resourcePath, partPath);
    if (!part) {
        engine::Log::Error("Cannot copy \"" + original->name() + "\": no part \"" + partPath + "\" in " + resourcePath);
        return nullptr;
    }
    engine::GameObject* copy = part->Instantiate(parent);
    // Copies come and go (list rows, dialog buttons): forget the dead ones now and then.
    static int made = 0;
    if (++made % 64 == 0) Prune();
    // The copy is recorded under the original's part path, so its "(Clone)" name never enters a
    // lookup.
    Sources()[copy->instanceId()] = Source{copy, resourcePath, partPath};
    return copy;
}

void TemplateCopies::Clear() {
    Sources().clear();
    Parts().clear();
}

} // namespace drift
