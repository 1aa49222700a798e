#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(std::string name) : m_name(std::move(name)) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    return World::Get().CreateGameObject(name, parent);
}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &m_transform; t; t = t->parent())
        if (!t->gameObject()->m_activeSelf) return false;
    return true;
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
    bool was = activeInHierarchy();
    m_activeSelf = active;
    bool now = activeInHierarchy();
    if (was != now) PropagateActivation(now);
}

void GameObject::OnHierarchyChanged(bool wasActiveInHierarchy) {
    bool now = activeInHierarchy();
    if (now != wasActiveInHierarchy) PropagateActivation(now);
}

void GameObject::PropagateActivation(bool nowActive) {
    if (!isAlive()) return;
    if (nowActive) World::Get().Activate(this);
    else World::Get().Deactivate(this);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->m_gameObject = this;
    m_components.push_back(std::move(c));
    World::Get().Register(raw);
    return raw;
}

} // namespace engine
