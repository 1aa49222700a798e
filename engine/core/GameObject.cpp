/*
 * Keeps the cached active flag of each object in step with its own flag and its parents', and
 * passes changes on to the World and the tree observer. A change refreshes the flags down the
 * subtree first, and after that the World activates or deactivates the object. Persistence and
 * scene are read from the topmost parent, so a child's own values don't count.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace engine {

namespace {
uint32_t g_componentsStamp = 0;
} // namespace

GameObject::TreeObserver GameObject::s_treeObserver = nullptr;

GameObject::GameObject(std::string name) : m_name(std::move(name)) { ComponentsChanged(); }

uint32_t GameObject::latestComponentsStamp() { return g_componentsStamp; }

// The counter is raised before it is stored, so right after this call the object's stamp equals
// latestComponentsStamp().
void GameObject::ComponentsChanged() {
    m_componentsStamp = ++g_componentsStamp;
    NotifyTreeChanged(&m_transform);
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    return World::Get().CreateGameObject(name, parent);
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = m_transform.parent();
    bool now = m_activeSelf && (!parent || !parent->gameObject() || parent->gameObject()->m_activeInHierarchy);
    if (now == m_activeInHierarchy) return; // the subtree below already agrees
    // Stored before the loop, because each child reads its parent's flag while refreshing.
    m_activeInHierarchy = now;
    for (Transform* c : m_transform.children())
        if (c->gameObject()) c->gameObject()->RefreshActiveInHierarchy();
}

bool GameObject::destroyQueuedInHierarchy() const {
    for (const Transform* t = &m_transform; t; t = t->parent())
        if (t->gameObject()->m_destroyQueued) return true;
    return false;
}

bool GameObject::IsPersistent() const {
    const Transform* t = &m_transform;
    while (t->parent()) t = t->parent();
    return t->gameObject()->m_persistent;
}

int GameObject::sceneId() const {
    const Transform* t = &m_transform;
    while (t->parent()) t = t->parent();
    return t->gameObject()->m_persistent ? -1 : t->gameObject()->m_sceneId;
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    // Taken before the refresh overwrites it. Switching an object on under an inactive parent
    // gives false before and after, so the World isn't told.
    bool was = m_activeInHierarchy;
    m_activeSelf = active;
    RefreshActiveInHierarchy();
    if (was != m_activeInHierarchy) PropagateActivation(m_activeInHierarchy);
    NotifyTreeChanged(&m_transform);
}

void GameObject::OnHierarchyChanged(bool wasActiveInHierarchy) {
    RefreshActiveInHierarchy();
    bool now = m_activeInHierarchy;
    if (now != wasActiveInHierarchy) PropagateActivation(now);
}

void GameObject::PropagateActivation(bool nowActive) {
    if (!isAlive()) return;
    if (nowActive) World::Get().Activate(this);
    else World::Get().Deactivate(this);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner and the list entry are in place before Register gets the component; c is empty
    // after the move, hence raw.
    raw->m_gameObject = this;
    m_components.push_back(std::move(c));
    ComponentsChanged();
    World::Get().Register(raw);
    return raw;
}

} // namespace engine
