/*
 * Owns the game objects and runs component hooks phase by phase. Creating an object or registering
 * a component appends to flat lists; activation calls Awake, then OnEnable, and queues Start for
 * the next RunStart. Destroy marks and queues, RunEndOfFrame runs the destroy hooks, and Compact
 * then frees what is dead, so raw pointers held by a running pass stay valid until that point.
 * Passes walk by index up to a size taken at the start, because a hook may append to the list
 * being walked.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Error.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Every engine callback goes through here: an error ends that callback, never the frame.
template <class F> void Guarded(F&& f) { GuardedCall(f); }
} // namespace

World& World::Get() {
    static World world;
    return world;
}

// The world keeps ownership and the caller gets a borrowed pointer, which dangles once Compact has
// freed the object. The parent is attached without keeping the world placement, so the new
// object's local values count relative to that parent.
GameObject* World::CreateGameObject(const std::string& name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject(name));
    GameObject* raw = go.get();
    raw->m_sceneId = m_currentSceneId;
    m_objects.push_back(std::move(go));
    if (parent) raw->m_transform.SetParent(parent, false);
    return raw;
}

// The flag goes on the root because DestroySceneObjects tests roots alone; marking a child
// therefore keeps its whole tree.
void World::MarkPersistent(GameObject* go) {
    if (!go) return;
    Transform* root = go->transform()->root();
    root->gameObject()->m_persistent = true;
}

// The component enters all three hook lists, and RunHook later drops it from those it does not
// use. Inside a batch Awake waits for EndBatch; on an inactive object it waits for Activate.
void World::Register(Component* c) {
    m_components.push_back(c);
    for (auto& list : m_hooked) list.push_back(c);
    if (m_batchDepth > 0) {
        m_batchPending.push_back(c);
        return;
    }
    if (c->m_gameObject->activeInHierarchy()) {
        // The flag is set before the call, so an activation triggered from within Awake does not
        // run Awake a second time.
        Guarded([&] {
            c->m_awoken = true;
            c->Awake();
        });
        // Awake may have disabled, destroyed or deactivated its own component, so the state is
        // read again before OnEnable.
        if (c->m_enabled && c->isAlive() && !c->m_destroyQueued && c->m_gameObject->activeInHierarchy())
            ComponentBecameActive(c);
    }
}

// Batches nest: with a depth of 2 the inner call only lowers it to 1, and the outermost call wakes
// what was collected.
void World::EndBatch() {
    if (--m_batchDepth > 0) return;
    // The list is moved out so that an Awake which opens a batch of its own can fill
    // m_batchPending without disturbing this walk.
    auto pending = std::move(m_batchPending);
    m_batchPending.clear();
    for (Component* c : pending) {
        // An earlier Awake in this loop may already have woken a later component by activating its
        // object, hence the m_awoken test.
        if (!c->isAlive() || c->m_awoken || !c->m_gameObject->activeInHierarchy()) continue;
        Guarded([&] {
            c->m_awoken = true;
            c->Awake();
        });
        if (c->m_enabled && !c->m_destroyQueued && c->m_gameObject->activeInHierarchy()) ComponentBecameActive(c);
    }
}

// m_onEnableCalled pairs OnEnable with OnDisable, so repeated calls do nothing. m_started stays
// set after the first Start, so a component that is disabled and enabled again gets OnEnable again
// but not Start.
void World::ComponentBecameActive(Component* c) {
    if (c->m_onEnableCalled) return;
    c->m_onEnableCalled = true;
    Guarded([&] { c->OnEnable(); });
    if (!c->m_started && !c->m_startQueued) {
        c->m_startQueued = true;
        m_startQueue.push_back(c);
    }
}

void World::ComponentBecameInactive(Component* c) {
    if (!c->m_onEnableCalled) return;
    c->m_onEnableCalled = false;
    Guarded([&] { c->OnDisable(); });
}

// An object whose own flag is off stops the walk, and its subtree stays asleep even though the
// parent is now active.
void World::Activate(GameObject* go) {
    if (!go->m_activeSelf) return;
    if (m_batchDepth > 0) return; // EndBatch wakes the tree
    // Components added by an Awake in this loop lie beyond n; Register has already woken them.
    size_t n = go->m_components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = go->m_components[i].get();
        if (!c->isAlive() || c->m_destroyQueued) continue;
        if (!c->m_awoken) {
            c->m_awoken = true;
            Guarded([&] { c->Awake(); });
        }
        if (c->m_enabled && go->activeInHierarchy()) ComponentBecameActive(c);
    }
    // A copy, since hooks may re-parent or destroy children while the loop runs.
    auto children = go->m_transform.children();
    for (Transform* t : children) Activate(t->gameObject());
}

// Tasks are stopped even for disabled components, and nothing here resumes them on reactivation.
// Children that are off by themselves are skipped, as they were already inactive.
void World::Deactivate(GameObject* go) {
    size_t n = go->m_components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = go->m_components[i].get();
        if (!c->isAlive()) continue;
        m_tasks.StopAllFor(c);
        ComponentBecameInactive(c);
    }
    auto children = go->m_transform.children();
    for (Transform* t : children)
        if (t->gameObject()->m_activeSelf) Deactivate(t->gameObject());
}

// A delayed object is not marked as queued, so it behaves normally until due: a delay of 2
// requested at time 10 takes effect in the first RunEndOfFrame at 12 or later. The Ref lets the
// entry lapse if the object dies sooner.
void World::Destroy(GameObject* go, float delay) {
    if (!go || !go->isAlive()) return;
    if (delay > 0) {
        m_delayedDestroy.emplace_back(Time::timeAsDouble() + delay, Ref<GameObject>(go));
        return;
    }
    if (go->m_destroyQueued) return;
    go->m_destroyQueued = true;
    m_destroyQueue.emplace_back(go);
}

void World::Destroy(Component* c) {
    if (!c || !c->isAlive() || c->m_destroyQueued) return;
    // Set at once, so the hook passes skip the component for the rest of the frame although
    // OnDestroy has yet to run.
    c->m_destroyQueued = true;
    if (c->m_gameObject) c->m_gameObject->ComponentsChanged();
    m_componentDestroyQueue.emplace_back(c);
}

void World::DestroyImmediate(GameObject* go) {
    if (!go || !go->isAlive()) return;
    RunDestroy(go);
}

// MarkDead comes after the hooks, so OnDisable and OnDestroy still run on a live component.
// OnDestroy is skipped if Awake never ran. The memory remains until Compact.
void World::RunDestroy(Component* c) {
    if (!c->isAlive()) return;
    m_tasks.StopAllFor(c);
    ComponentBecameInactive(c);
    if (c->m_awoken) Guarded([&] { c->OnDestroy(); });
    c->MarkDead();
    if (c->m_gameObject) c->m_gameObject->ComponentsChanged();
    m_needsCompact = true;
}

void World::RunDestroy(GameObject* go) {
    if (!go->isAlive()) return;
    // Keeps a Destroy call made from one of the hooks below from queueing the object again.
    go->m_destroyQueued = true;
    // Children first, so a parent's OnDestroy still sees a consistent (childless) tree.
    auto children = go->m_transform.children();
    // Walks a copy from last to first, because each destroyed child detaches itself from the
    // parent's list.
    for (auto it = children.rbegin(); it != children.rend(); ++it) RunDestroy((*it)->gameObject());
    size_t n = go->m_components.size();
    for (size_t i = 0; i < n; ++i) RunDestroy(go->m_components[i].get());
    go->m_transform.DetachFromParent();
    go->MarkDead();
    m_needsCompact = true;
}

// Order matters: the raw pointer lists are purged first, because their tests read the components
// that the later steps free. Must not run during a pass, as it shifts the indices.
void World::Compact() {
    if (!m_needsCompact) return;
    m_needsCompact = false;
    std::erase_if(m_components, [](Component* c) { return !c->isAlive(); });
    for (auto& list : m_hooked) std::erase_if(list, [](Component* c) { return !c->isAlive(); });
    std::erase_if(m_startQueue, [](Component* c) { return !c->isAlive(); });
    std::erase_if(m_timers, [](const Timer& t) { return t.cancelled || !t.life->alive; });
    for (auto& go : m_objects)
        if (go->isAlive())
            std::erase_if(go->m_components, [](const std::unique_ptr<Component>& c) { return !c->isAlive(); });
    std::erase_if(m_objects, [](const std::unique_ptr<GameObject>& go) { return !go->isAlive(); });
}

template <class F> void World::ForEachLive(F&& f) {
    size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = m_components[i];
        if (!c->isAlive() || !c->m_started || !c->m_enabled || c->m_destroyQueued) continue;
        if (!c->m_gameObject->activeInHierarchy()) continue;
        Guarded([&] { f(c); });
    }
}

// Calls one hook on its list and drops the components whose m_unusedHooks has the hook's bit. A
// component without its own Update is called once, gets the bit and leaves list 1, while its
// places in the other lists are unaffected.
template <class F> void World::RunHook(int list, uint8_t hook, F&& f) {
    std::vector<Component*>& hooked = m_hooked[list];
    bool unused = false;
    for (size_t i = 0, n = hooked.size(); i < n; ++i) {
        Component* c = hooked[i];
        if (c->m_unusedHooks & hook) {
            unused = true;
            continue;
        }
        if (!c->isAlive() || !c->m_started || !c->m_enabled || c->m_destroyQueued) continue;
        if (!c->m_gameObject->activeInHierarchy()) continue;
        Guarded([&] { f(c); });
        // The bit may have been set by the call just made. Removal waits until after the loop,
        // since erasing here would shift entries not yet visited.
        unused = unused || (c->m_unusedHooks & hook);
    }
    if (unused) std::erase_if(hooked, [hook](Component* c) { return (c->m_unusedHooks & hook) != 0; });
}

void World::RunFixedUpdate() {
    RunHook(0, Component::kNoFixedUpdate, [](Component* c) { c->FixedUpdate(); });
}

void World::RunAfterFixedStep() { m_tasks.ResumeFixedStep(); }

// The queue is moved out first, so a component enabled by some Start gets its own Start in the
// next call, not this one.
void World::RunStart() {
    auto queue = std::move(m_startQueue);
    m_startQueue.clear();
    for (Component* c : queue) {
        if (!c->isAlive()) continue;
        // Cleared before the active test; otherwise a component skipped below could never be
        // queued again.
        c->m_startQueued = false;
        if (c->m_started) continue;
        if (!c->isActiveAndEnabled() || c->m_destroyQueued) continue; // queued again when next enabled
        c->m_started = true;
        Guarded([&] { c->Start(); });
    }
}

void World::RunUpdate() {
    RunHook(1, Component::kNoUpdate, [](Component* c) { c->Update(); });
}

void World::RunTasksAndTimers() {
    m_tasks.ResumeFrame();
    double now = Time::timeAsDouble();
    // Timers added by callbacks lie beyond n and wait for the next call.
    size_t n = m_timers.size();
    for (size_t i = 0; i < n; ++i) {
        // Index, not reference: a timer callback may add timers.
        if (m_timers[i].cancelled || !m_timers[i].life->alive) continue;
        if (m_timers[i].due > now + 1e-9) continue;
        // The timer of an inactive owner is kept, not cancelled, and fires once the owner is
        // active again.
        if (!m_timers[i].owner->isActiveAndEnabled()) continue;
        // Copied because the callback may add timers, and a reallocation would destroy the
        // function while it runs.
        auto fn = m_timers[i].fn;
        // With due 1.0, period 0.5 and now 2.2, the callback runs once and due moves to 2.5. The
        // lower bound on the period keeps a zero period from looping forever.
        if (m_timers[i].repeat) {
            // Past due times are skipped, not replayed: a timer resumed after a pause does not burst.
            while ((m_timers[i].due += std::max(m_timers[i].period, 1e-4f)) <= now + 1e-9) {
            }
        } else {
            m_timers[i].cancelled = true;
        }
        Guarded([&] { fn(); });
    }
    if (std::any_of(m_timers.begin(), m_timers.end(), [](const Timer& t) { return t.cancelled; }))
        m_needsCompact = true;
}

void World::RunLateUpdate() {
    RunHook(2, Component::kNoLateUpdate, [](Component* c) { c->LateUpdate(); });
}

void World::RunEndOfFrame() {
    double now = Time::timeAsDouble();
    for (auto it = m_delayedDestroy.begin(); it != m_delayedDestroy.end();) {
        if (it->first <= now + 1e-9) {
            // Goes through the normal queue, which is drained below, so a due object dies in this
            // same call.
            if (GameObject* go = it->second.get()) Destroy(go);
            it = m_delayedDestroy.erase(it);
        } else {
            ++it;
        }
    }
    // OnDestroy may destroy more; run until the queues are empty.
    while (!m_destroyQueue.empty() || !m_componentDestroyQueue.empty()) {
        // Moved out because the hooks run by RunDestroy may push to the queue during the loop.
        auto comps = std::move(m_componentDestroyQueue);
        m_componentDestroyQueue.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) RunDestroy(c);
        auto objs = std::move(m_destroyQueue);
        m_destroyQueue.clear();
        for (auto& r : objs)
            if (GameObject* go = r.get()) RunDestroy(go);
    }
    Compact();
    onEndOfFrame.Raise();
}

// Reaches disabled and inactive components too, provided Awake ran; the focus and pause broadcasts
// require a started, active one.
void World::BroadcastApplicationQuit() {
    size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = m_components[i];
        if (c->isAlive() && c->m_awoken) Guarded([&] { c->OnApplicationQuit(); });
    }
}

void World::BroadcastApplicationFocus(bool focus) {
    ForEachLive([focus](Component* c) { c->OnApplicationFocus(focus); });
}

void World::BroadcastApplicationPause(bool paused) {
    ForEachLive([paused](Component* c) { c->OnApplicationPause(paused); });
}

GameObject* World::Find(std::string_view name) const {
    for (auto& go : m_objects)
        if (go->isAlive() && !go->destroyQueuedInHierarchy() && go->m_name == name && go->activeInHierarchy())
            return go.get();
    return nullptr;
}

// Returns a snapshot, which lets DestroySceneObjects and Clear destroy objects while looping over
// it.
std::vector<GameObject*> World::RootObjects() const {
    std::vector<GameObject*> out;
    for (auto& go : m_objects)
        if (go->isAlive() && !go->m_transform.parent()) out.push_back(go.get());
    return out;
}

size_t World::ObjectCount() const {
    return size_t(std::count_if(m_objects.begin(), m_objects.end(), [](auto& go) { return go->isAlive(); }));
}

void World::DestroySceneObjects() {
    for (GameObject* go : RootObjects())
        if (!go->m_persistent) RunDestroy(go);
}

// Destroy hooks run first, while tasks and timers still exist; what those hooks queued is then
// dropped. Compact must precede the end of this method's work only for freeing, and the flag
// forces it even when no object was alive.
void World::Clear() {
    for (GameObject* go : RootObjects()) RunDestroy(go);
    m_destroyQueue.clear();
    m_componentDestroyQueue.clear();
    m_delayedDestroy.clear();
    m_tasks.Clear();
    m_needsCompact = true;
    Compact();
    m_timers.clear();
    m_startQueue.clear();
    m_batchPending.clear();
    m_batchDepth = 0;
}

} // namespace engine
