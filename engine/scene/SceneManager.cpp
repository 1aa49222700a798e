#include "engine/scene/SceneManager.h"

#include <map>
#include <nlohmann/json.hpp>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Event<const std::string&> SceneManager::sceneLoaded;

namespace {

// A scene file is {"objects": [ {"template": "Path", "name": ..., "transform": ...,
// "active": ..., "persistent": ...} | <inline object> ]}.
struct SceneEntry {
    std::shared_ptr<const Template> tmpl;
    std::shared_ptr<Template> inlineObject;
    std::string name;
    bool hasTransform = false;
    Vector3 position, scale = Vector3::one();
    Quaternion rotation;
    bool active = true;
    bool persistent = false;
};

using SceneEntries = std::vector<SceneEntry>;

struct PendingLoad {
    std::string name;
    std::shared_ptr<AsyncOperation> op; // null for a synchronous load
    int framesWaited = 0;
};

struct SceneState {
    std::map<std::string, SceneManager::Builder> builders;
    std::string active;
    std::vector<PendingLoad> pending;
    bool inFrame = false;
    int nextSceneId = 2;
    int trimInFrames = 0; // frame ends until freed memory is handed back; 0: nothing to do
    // Scene files as read, kept like templates are: every race reloads "Main", and reading it
    // again compiles its inline objects' meshes again. Dropped with the template cache.
    std::map<std::string, std::shared_ptr<const SceneEntries>> read;
    unsigned readGeneration = 0;
};
SceneState& S() {
    static SceneState s;
    return s;
}

SceneEntries ParseSceneFile(const std::string& name) {
    std::string path = "Scenes/" + name + ".scene";
    auto text = Resources::LoadText(path);
    if (!text) throw Error("Scene \"" + name + "\" not found (" + path + ".json)");
    std::string file = (Resources::Root() / (path + ".json")).string();
    json j;
    try {
        j = json::parse(*text);
    } catch (const json::exception& e) { // not JSON, or a number beyond a double
        throw Error(file + ": not valid JSON: " + e.what());
    }
    if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
        throw Error(file + ": expected {\"objects\": [...]}");
    SceneEntries out;
    for (size_t i = 0; i < j["objects"].size(); ++i) {
        const json& o = j["objects"][i];
        std::string where = "$.objects[" + std::to_string(i) + "]";
        SceneEntry e;
        if (o.contains("template")) {
            CompileContext c{file, where};
            if (!o["template"].is_string()) c.Fail("template: expected a resource path");
            std::string tp = o["template"].get<std::string>();
            e.tmpl = Resources::LoadTemplate(tp);
            if (!e.tmpl) CompileContext{file, where + ".template"}.Fail("no template \"" + tp + "\"");
            e.name = o.value("name", e.tmpl->name());
            if (o.contains("transform")) {
                e.hasTransform = true;
                const json& t = o["transform"];
                if (t.contains("position")) e.position = ReadVector3(t["position"], {file, where + ".transform.position"});
                if (t.contains("rotation")) e.rotation = ReadRotation(t["rotation"], {file, where + ".transform.rotation"});
                if (t.contains("scale")) e.scale = ReadVector3(t["scale"], {file, where + ".transform.scale"});
            }
            e.active = o.value("active", true);
        } else {
            json copy = o;
            copy.erase("persistent");
            e.inlineObject = Template::Parse(copy.dump(), "Scenes/" + name, file + " " + where);
            e.name = e.inlineObject->name();
            e.active = e.inlineObject->root().active;
        }
        e.persistent = o.value("persistent", false);
        out.push_back(std::move(e));
    }
    return out;
}

std::shared_ptr<const SceneEntries> ReadScene(const std::string& name) {
    SceneState& s = S();
    if (s.readGeneration != Resources::cacheGeneration()) {
        s.read.clear();
        s.readGeneration = Resources::cacheGeneration();
    }
    auto& slot = s.read[name];
    if (!slot) slot = std::make_shared<const SceneEntries>(ParseSceneFile(name));
    return slot;
}

void BuildEntries(const SceneEntries& entries) {
    for (auto& e : entries) {
        const Template* t = e.tmpl ? e.tmpl.get() : e.inlineObject.get();
        GameObject* go = t->InstantiateAs(e.name);
        if (e.hasTransform) {
            go->transform()->setLocalPosition(e.position);
            go->transform()->setLocalRotation(e.rotation);
            go->transform()->setLocalScale(e.scale);
        }
        if (!e.active) go->SetActive(false);
        if (e.persistent) World::Get().MarkPersistent(go);
    }
}

} // namespace

void SceneManager::RegisterScene(const std::string& name, Builder builder) { S().builders[name] = std::move(builder); }

bool SceneManager::SceneExists(const std::string& name) {
    if (S().builders.count(name)) return true;
    return Resources::Resolve("Scenes/" + name + ".scene", {".json"}).has_value();
}

const std::string& SceneManager::activeSceneName() { return S().active; }
bool SceneManager::isLoading() { return !S().pending.empty(); }

void SceneManager::LoadNow(const std::string& name) {
    World& world = World::Get();
    // Read before anything is destroyed: a scene that cannot be read leaves the current one standing.
    std::shared_ptr<const SceneEntries> entries;
    auto builder = S().builders.find(name);
    if (builder == S().builders.end()) entries = ReadScene(name);
    world.DestroySceneObjects();
#if defined(__GLIBC__)
    // Hand the old scene's pages back: glibc keeps freed memory resident in its arenas, so the
    // process would otherwise stay as large as the biggest race it has played. Done a couple of
    // frames later, when the new scene has started, so the frame of the switch does not pay for it.
    S().trimInFrames = 2;
#endif
    world.setCurrentSceneId(S().nextSceneId++);
    S().active = name;
    if (entries) BuildEntries(*entries);
    else builder->second();
    Log::Info("Scene loaded: " + name);
    sceneLoaded.Raise(name);
}

void SceneManager::LoadScene(const std::string& name) {
    if (!SceneExists(name)) {
        Log::Error("Scene \"" + name + "\" not found");
        return;
    }
    if (!S().inFrame) {
        LoadNow(name);
        return;
    }
    S().pending.push_back({name, nullptr, 0});
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    if (!SceneExists(name)) {
        Log::Error("Scene \"" + name + "\" not found");
        op->isDone = true;
        op->failed = true;
        op->progress = 1;
        return op;
    }
    S().pending.push_back({name, op, 0});
    return op;
}

void SceneManager::SetInFrame(bool inFrame) { S().inFrame = inFrame; }

void SceneManager::ProcessEndOfFrame() {
#if defined(__GLIBC__)
    if (S().trimInFrames > 0 && --S().trimInFrames == 0) malloc_trim(0);
#endif
    auto& pending = S().pending;
    if (pending.empty()) return;
    PendingLoad& p = pending.front();
    if (p.op) {
        // Spread over frames so loading screens can show progress: read, then switch.
        ++p.framesWaited;
        if (p.framesWaited == 1) {
            try {
                if (!S().builders.count(p.name)) ReadScene(p.name);
            } catch (...) {
                // The switch below reports it; the load still ends so nobody waits forever.
            }
            p.op->progress = 0.5f;
            return;
        }
        if (p.framesWaited == 2) {
            p.op->progress = 0.9f;
            return;
        }
    }
    std::string name = p.name;
    auto op = p.op;
    pending.erase(pending.begin());
    bool failed = false;
    try {
        LoadNow(name);
    } catch (...) {
        LogCurrentException("Scene load failed: ");
        failed = true;
    }
    if (op) {
        op->failed = failed;
        op->progress = 1;
        op->isDone = true;
    }
}

void SceneManager::Reset() {
    S().pending.clear();
    S().active.clear();
    S().inFrame = false;
    S().read.clear();
}

} // namespace engine
