#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {

class CanvasTree;

// A screen-space overlay: the root of a UI tree, drawn over the 3D frame. Canvases draw in
// ascending sortingOrder (equal orders in the order they were enabled); inside one, objects draw
// in sibling order, children after their parent. A Canvas below another Canvas is simply part of
// its parent's tree.
class Canvas : public Component {
public:
    int sortingOrder = 0;

    bool isRootCanvas() const;
    // Screen pixels per canvas unit (the CanvasScaler on the same object, else 1).
    float scaleFactor() const;
    // The screen in canvas units.
    Vector2 canvasSize() const;
    // Places the root canvas over the screen; the UI pass calls it first. A new screen size or
    // scale lays the tree out again.
    void UpdateRootTransform();

    // What the UI passes must redo for a canvas's tree: lay it out, or also read its shape again
    // (which objects are active, their order, their components).
    enum Dirty : uint8_t { kLayoutDirty = 1, kTreeDirty = 2 };
    // Something at or under t changed: every enabled canvas holding it redoes that work at its
    // next pass. Whatever layout or drawing reads pushes its changes here; nothing is polled.
    static void MarkDirty(const Transform* t, uint8_t what);
    void MarkDirty(uint8_t what) { m_dirty |= what; }
    // The work pending, cleared (a pass that changes what it reads sets it again).
    uint8_t TakeDirty() {
        uint8_t d = m_dirty;
        m_dirty = 0;
        return d;
    }
    // The flattened tree the UI passes run over while this is a root canvas.
    CanvasTree& tree();

    Canvas();
    ~Canvas() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The enabled root canvases in drawing order (back to front).
    static std::vector<Canvas*> RootCanvasesInOrder();
    // The same into a list the caller keeps (every frame, without allocating).
    static void RootCanvasesInOrder(std::vector<Canvas*>& out);

private:
    long m_enableSerial = 0;
    mutable bool m_isRoot = false;
    mutable uint32_t m_rootCheckedAt = 0; // the structure version isRootCanvas was answered at
    uint8_t m_dirty = kLayoutDirty | kTreeDirty;
    Vector2 m_laidOutSize{-1, -1};
    std::unique_ptr<CanvasTree> m_tree;
};

// Writes a value that layout reads; a change lays out the canvases holding the object again.
template <class T, class V> void SetLayoutInput(const Component& owner, T& field, const V& value) {
    if (field == value) return;
    field = value;
    Canvas::MarkDirty(owner.transform(), Canvas::kLayoutDirty);
}

} // namespace engine
