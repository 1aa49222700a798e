/*
 * Flattens a UI tree into lists, then lays it out and works out clipping and fading by running
 * over those lists. Rebuild must come first, since Layout and UpdateScopes use the raw pointers it
 * gathered. Scopes link to their parents by index, so the vector can grow during the walk. Masks
 * read screen rectangles, so UpdateScopes gives current clips only after Layout.
 */
#include "engine/ui/CanvasTree.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

bool Usable(const Component* c) { return c->isAlive() && c->enabled(); }

// Rounds outwards to whole pixels: x 10.4 with width 5.2 covers 10 to 16. Rectangles that don't
// overlap give size zero, still enabled.
UIClipRect Intersect(const UIClipRect& a, const Rect& r) {
    int x0 = int(std::floor(r.x)), y0 = int(std::floor(r.y));
    int x1 = int(std::ceil(r.x + r.width)), y1 = int(std::ceil(r.y + r.height));
    if (a.enabled) {
        x0 = std::max(x0, a.x), y0 = std::max(y0, a.y);
        x1 = std::min(x1, a.x + a.w), y1 = std::min(y1, a.y + a.h);
    }
    return {true, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

} // namespace

const CanvasTree::Scope CanvasTree::kTop{};

void CanvasTree::Rebuild(Transform* root) {
    m_fitters.clear();
    m_steps.clear();
    m_scopes.clear();
    m_items.clear();
    Walk(root, -1);
}

void CanvasTree::Walk(Transform* t, int scope) {
    GameObject* go = t->gameObject();
    bool hasGroup = false;
    for (auto& c : go->components()) {
        Component* p = c.get();
        if (ComponentCast<CanvasGroup>(p)) hasGroup = true;
    }
    // A disabled group gets a scope too, because UpdateScopes checks enabled on each run.
    if (hasGroup) {
        Scope group;
        group.parent = scope;
        group.groups = go;
        m_scopes.push_back(group);
        scope = int(m_scopes.size() - 1);
    }
    for (auto& c : go->components())
        if (auto* g = ComponentCast<Graphic>(c.get()); g && Usable(g)) m_items.push_back({g, scope});
    // Pushed after the object's own graphics were listed, so the mask clips its descendants but
    // not those graphics.
    if (auto* mask = go->GetComponent<RectMask2D>(); mask && mask->enabled())
        if (auto* rt = go->GetComponent<RectTransform>()) {
            Scope clip;
            clip.parent = scope;
            clip.mask = mask;
            clip.maskRect = rt;
            m_scopes.push_back(clip);
            scope = int(m_scopes.size() - 1);
        }
    // Groups go in before the children's steps, so children are arranged before their own subtrees
    // are laid out.
    for (auto& c : go->components())
        if (auto* g = ComponentCast<LayoutGroup>(c.get())) m_steps.push_back({g, nullptr});
    for (Transform* child : t->children()) {
        GameObject* cgo = child->gameObject();
        if (!cgo->activeSelf()) continue;
        if (auto* rt = cgo->GetComponent<RectTransform>()) m_steps.push_back({nullptr, rt});
        Walk(child, scope);
    }
    // Added after the recursion, so inner fitters run before the outer ones.
    for (auto& c : go->components())
        if (auto* f = ComponentCast<ContentSizeFitter>(c.get())) m_fitters.push_back(f);
}

void CanvasTree::Layout() {
    // The destructor ends the pass even if a step throws.
    struct Pass {
        Pass() { RectTransform::BeginLayoutPass(); }
        ~Pass() { RectTransform::EndLayoutPass(); }
    } pass;
    for (ContentSizeFitter* f : m_fitters)
        if (Usable(f)) f->Fit();
    for (const LayoutStep& s : m_steps) {
        if (s.group) {
            if (Usable(s.group)) s.group->ArrangeChildren();
        } else {
            s.rect->ApplyLayout();
        }
    }
}

void CanvasTree::UpdateScopes() {
    // One forward loop is enough: Walk pushes a parent before its children, so its values are
    // already final.
    for (Scope& s : m_scopes) {
        const Scope& up = s.parent < 0 ? kTop : m_scopes[size_t(s.parent)];
        s.clip = up.clip;
        s.alpha = up.alpha;
        s.blocks = up.blocks;
        if (s.groups) {
            for (auto& c : s.groups->components())
                if (auto* g = ComponentCast<CanvasGroup>(c.get()); g && Usable(g)) {
                    s.alpha *= g->alpha;
                    s.blocks = s.blocks && g->blocksRaycasts;
                }
        }
        if (s.maskRect) s.clip = Intersect(s.clip, s.maskRect->screenRect());
    }
}

} // namespace engine
