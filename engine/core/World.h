#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"

namespace engine {

// The live objects of the process and the order in which their hooks run. One frame is:
//   input -> fixed steps (FixedUpdate, physics, contact notifications, tasks waiting a fixed step)
//   -> Start of new components -> Update -> tasks waiting a frame / seconds / a condition, timers
//   -> LateUpdate -> render -> the destroy queue (OnDisable, OnDestroy, handles turn null).
// Creating, destroying or re-parenting during a pass is safe: new components are first visited in
// the next pass, destroyed ones stay in memory until the end of the frame.
class World {
public:
    static World& Get();

    GameObject* CreateGameObject(const std::string& name, Transform* parent = nullptr);
    void Destroy(GameObject* go, float delay = 0);
    void Destroy(Component* c);
    // Runs the destroy hooks now; memory is still released at the end of the frame.
    void DestroyImmediate(GameObject* go);
    void MarkPersistent(GameObject* go);

    // Template instantiation builds a whole tree before any Awake/OnEnable runs.
    void BeginBatch() { ++m_batchDepth; }
    void EndBatch();

    template <class T> T* FindObjectOfType() const {
        for (auto& go : m_objects) {
            if (!go->isAlive() || go->destroyQueuedInHierarchy() || !go->activeInHierarchy()) continue;
            for (auto& c : go->m_components)
                if (auto* t = ComponentCast<T>(c.get()); t && !c->m_destroyQueued) return t;
        }
        return nullptr;
    }
    template <class T> std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (auto& go : m_objects) {
            if (!go->isAlive() || go->destroyQueuedInHierarchy() || !go->activeInHierarchy()) continue;
            for (auto& c : go->m_components)
                if (auto* t = ComponentCast<T>(c.get()); t && !c->m_destroyQueued) out.push_back(t);
        }
        return out;
    }
    // First active object with this name (roots first, in creation order).
    GameObject* Find(std::string_view name) const;
    std::vector<GameObject*> RootObjects() const;
    size_t ObjectCount() const;

    // Frame phases, called by the application loop in this order.
    void RunFixedUpdate();
    void RunAfterFixedStep();
    void RunStart();
    void RunUpdate();
    void RunTasksAndTimers();
    void RunLateUpdate();
    void RunEndOfFrame();

    void BroadcastApplicationQuit();
    void BroadcastApplicationFocus(bool focus);
    void BroadcastApplicationPause(bool paused);

    // Destroys every non-persistent object at once (scene change).
    void DestroySceneObjects();
    // Everything, persistent objects included (tests, shutdown).
    void Clear();

    int currentSceneId() const { return m_currentSceneId; }
    void setCurrentSceneId(int id) { m_currentSceneId = id; }

    TaskScheduler& tasks() { return m_tasks; }

    // Raised at the end of each frame after the destroy queue (engine services hook in here).
    Event<> onEndOfFrame;

private:
    friend class GameObject;
    friend class Component;

    struct Timer {
        Component* owner;
        std::shared_ptr<LifeBlock> life;
        std::string name;
        std::function<void()> fn;
        double due;
        float period;
        bool repeat;
        bool cancelled = false;
    };

    void Register(Component* c);
    void ComponentBecameActive(Component* c);
    void ComponentBecameInactive(Component* c);
    void Activate(GameObject* go);   // hooks for a subtree that became active
    void Deactivate(GameObject* go); // hooks for a subtree that became inactive
    void RunDestroy(GameObject* go);
    void RunDestroy(Component* c);
    void Compact();
    template <class F> void ForEachLive(F&& f);
    template <class F> void RunHook(int list, uint8_t hook, F&& f);

    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Component*> m_components;
    // Per frame hook (FixedUpdate, Update, LateUpdate): the components that may still need it, in
    // registration order. One that turns out not to (its base version ran) leaves after the walk.
    std::vector<Component*> m_hooked[3];
    std::vector<Component*> m_startQueue;
    std::vector<Component*> m_batchPending;
    std::vector<Ref<GameObject>> m_destroyQueue;
    std::vector<Ref<Component>> m_componentDestroyQueue;
    std::vector<std::pair<double, Ref<GameObject>>> m_delayedDestroy;
    std::vector<Timer> m_timers;
    TaskScheduler m_tasks;
    int m_batchDepth = 0;
    int m_currentSceneId = 1;
    bool m_needsCompact = false;

    friend void InvokeImpl(Component*, const std::string&, std::function<void()>, float, float, bool);
};

// Shorthands for the world's operations.
inline void Destroy(GameObject* go, float delay = 0) { World::Get().Destroy(go, delay); }
inline void Destroy(Component* c) { World::Get().Destroy(c); }
inline void DontDestroyOnLoad(GameObject* go) { World::Get().MarkPersistent(go); }
template <class T> T* FindObjectOfType() { return World::Get().FindObjectOfType<T>(); }

} // namespace engine
