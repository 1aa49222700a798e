#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

// A scene object: name, tag, layer, active flag, a Transform and components. Owned by the World;
// code outside a frame keeps Ref<GameObject>, never the raw pointer.
class GameObject : public Object {
public:
    ~GameObject() override;

    // A new empty object in the current scene (see World::CreateGameObject).
    static GameObject* Create(const std::string& name, Transform* parent = nullptr);

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_tag == tag; }
    int layer() const { return m_layer; }
    void setLayer(int layer) { m_layer = layer; }

    Transform* transform() { return &m_transform; }
    const Transform* transform() const { return &m_transform; }

    bool activeSelf() const { return m_activeSelf; }
    // Kept up to date on SetActive and re-parenting, so asking costs nothing.
    bool activeInHierarchy() const { return m_activeInHierarchy; }
    void SetActive(bool active);

    // Persistent objects (and their children) survive scene loads.
    bool IsPersistent() const;
    int sceneId() const;

    template <class T, class... Args> T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    Component* AttachComponent(std::unique_ptr<Component> c);

    template <class T> T* GetComponent() const {
        for (auto& c : m_components)
            if (!c->m_destroyQueued)
                if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* c : m_transform.children())
            if (auto* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* GetComponentInParent() {
        for (Transform* t = &m_transform; t; t = t->parent())
            if (auto* c = t->gameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    // Changes (to a number no object had before) whenever a component is added or queued for
    // destruction: a cache of what the object has keeps the stamp it was made at.
    uint32_t componentsStamp() const { return m_componentsStamp; }
    // The newest components stamp of any object: unchanged means no object's components changed.
    static uint32_t latestComponentsStamp();

    // Whoever keeps a view of the object tree (the UI's layout and draw lists) hears here that the
    // tree under a transform may look different: activation, parent, sibling order, the component
    // list or a component's enabled flag changed. One listener; none until one is set.
    using TreeObserver = void (*)(Transform* changed);
    static void SetTreeObserver(TreeObserver observer) { s_treeObserver = observer; }
    static void NotifyTreeChanged(Transform* changed) {
        if (s_treeObserver) s_treeObserver(changed);
    }

    bool destroyQueued() const { return m_destroyQueued; }
    // This object or one of its parents is to be destroyed at the end of the frame.
    bool destroyQueuedInHierarchy() const;

private:
    friend class World;
    friend class Transform;
    explicit GameObject(std::string name);

    template <class T> void CollectInChildren(std::vector<T*>& out, bool includeInactive) {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : m_components)
            if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        for (Transform* c : m_transform.children()) c->gameObject()->CollectInChildren<T>(out, includeInactive);
    }
    void OnHierarchyChanged(bool wasActiveInHierarchy);
    void PropagateActivation(bool nowActive);
    void RefreshActiveInHierarchy();
    void ComponentsChanged();

    static TreeObserver s_treeObserver;

    std::string m_name;
    std::string m_tag = "Untagged";
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true; // m_activeSelf and every parent's
    uint32_t m_componentsStamp = 0;
    bool m_persistent = false;
    bool m_destroyQueued = false;
    int m_sceneId = 0;
    Transform m_transform{this};
    std::vector<std::unique_ptr<Component>> m_components;
};

} // namespace engine
