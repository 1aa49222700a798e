#pragma once
#include <cstdint>
#include <vector>

#include "engine/ui/UIMesh.h"

namespace engine {

class ContentSizeFitter;
class GameObject;
class Graphic;
class LayoutGroup;
class RectMask2D;
class RectTransform;
class Transform;

// One root canvas's active tree, flattened into the steps the UI passes take: the fitters
// (children first), the layout steps (top-down), and the graphics in drawing order with the
// CanvasGroup and RectMask2D scopes above them. Read again only when the tree's shape changes,
// so a frame in which nothing moved costs a few comparisons.
class CanvasTree {
public:
    // Reads the tree under root (the canvas's transform) again.
    void Rebuild(Transform* root);
    // Fitters, then layout groups and rectangles, exactly as a walk of the tree would run them.
    void Layout();
    // This frame's alpha, raycast blocking and clip of every scope (fades and scrolling move them).
    void UpdateScopes();

    struct Scope {
        int parent = -1;
        GameObject* groups = nullptr; // its CanvasGroups fade and block what is inside
        RectMask2D* mask = nullptr;   // or its rectangle clips what is inside
        RectTransform* maskRect = nullptr;
        UIClipRect clip;
        float alpha = 1.f;
        bool blocks = true;
    };
    struct Item {
        Graphic* graphic;
        int scope; // -1: directly under the canvas
    };
    const std::vector<Item>& items() const { return m_items; }
    // The clip, alpha and raycast blocking an item is drawn and hit with.
    const Scope& ScopeOf(const Item& item) const { return item.scope < 0 ? kTop : m_scopes[size_t(item.scope)]; }

private:
    struct LayoutStep {
        LayoutGroup* group; // arranges its children, or
        RectTransform* rect; // takes its place in its parent
    };
    void Walk(Transform* t, int scope);

    static const Scope kTop;
    std::vector<ContentSizeFitter*> m_fitters;
    std::vector<LayoutStep> m_steps;
    std::vector<Scope> m_scopes;
    std::vector<Item> m_items;
};

} // namespace engine
