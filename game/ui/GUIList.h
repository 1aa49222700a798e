#pragma once
#include <vector>

#include "engine/content/ObjectCopy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/ListableGUIItem.h"

namespace drift {

// One list on screen: rows copied from a row template (an object built from a template, usually a
// hidden child of the panel) and placed under a container, one per data element.
template <class T> class GUIList {
public:
    engine::GameObject* itemPrefab() const { return m_itemPrefab.get(); }
    engine::GameObject* itemsParent() const { return m_itemsParent.get(); }
    std::vector<engine::Ref<ListableGUIItem<T>>> items;

    void Initialize(engine::GameObject* itemPrefab, engine::GameObject* itemsParent,
                    const std::vector<T>* itemsData = nullptr, bool trySetScrollToZero = false) {
        m_itemPrefab = itemPrefab;
        m_itemsParent = itemsParent;
        if (itemPrefab) itemPrefab->SetActive(false);
        if (itemsData) UpdateItems(*itemsData, trySetScrollToZero);
        if (trySetScrollToZero) TryToSetScrollToZero();
    }

    void UpdateItems(const std::vector<T>& itemsData, bool trySetScrollToZero = false) {
        ClearAllItems();
        CreateItems(itemsData);
        if (trySetScrollToZero) TryToSetScrollToZero();
    }

    void CreateItems(const std::vector<T>& itemsData) {
        for (const T& d : itemsData) AddItem(d);
    }

    ListableGUIItem<T>* AddItem(const T& itemData) {
        engine::GameObject* prefab = m_itemPrefab.get();
        if (!prefab) return nullptr;
        engine::GameObject* copy = engine::Instantiate(*prefab);
        copy->SetActive(true);
        auto* item = copy->GetComponent<ListableGUIItem<T>>();
        if (!item) {
            engine::Log::Error("GUIList: the row template \"" + copy->name() + "\" has no list item component");
            engine::Destroy(copy);
            return nullptr;
        }
        items.push_back(item);
        item->SetupItem(itemData);
        if (engine::GameObject* parent = m_itemsParent.get()) copy->transform()->SetParent(parent->transform(), false);
        return item;
    }

    void ClearAllItems() {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (ListableGUIItem<T>* item = it->get()) {
                // Out of the layout at once; the object itself goes at the end of the frame.
                item->gameObject()->SetActive(false);
                engine::Destroy(item->gameObject());
            }
        items.clear();
    }

    // Scrolls back to the start when the container is anchored at the top-left corner.
    void TryToSetScrollToZero() {
        engine::GameObject* parent = m_itemsParent.get();
        auto* rt = parent ? parent->GetComponent<engine::RectTransform>() : nullptr;
        if (!rt) return;
        engine::Vector2 topLeft{0, 1};
        if ((rt->anchorMin() - topLeft).sqrMagnitude() < 1e-10f && (rt->anchorMax() - topLeft).sqrMagnitude() < 1e-10f)
            rt->SetAnchoredPosition({0, 0});
    }

private:
    engine::Ref<engine::GameObject> m_itemPrefab;
    engine::Ref<engine::GameObject> m_itemsParent;
};

} // namespace drift
