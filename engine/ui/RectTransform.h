#pragma once
#include <cstdint>
#include "engine/core/Component.h"
#include "engine/input/Input.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Canvas;

// The layout rectangle of a UI object, placed inside its parent's rectangle by anchors, pivot,
// anchored position and size offset. The object's Transform carries the result: its world
// position is the pivot in screen pixels (origin bottom-left), so code may also move a UI object
// through its Transform; the move is folded back into the anchored position.
class RectTransform : public Component {
public:
    // Set through the setters, which tell the canvas to lay out again.
    Vector2 anchorMin() const { return m_anchorMin; }
    Vector2 anchorMax() const { return m_anchorMax; }
    Vector2 pivot() const { return m_pivot; }
    // The size minus the size of the anchor rectangle (equal to the size when both anchors meet).
    Vector2 sizeDelta() const { return m_sizeDelta; }
    void SetAnchorMin(Vector2 v) { Set(m_anchorMin, v); }
    void SetAnchorMax(Vector2 v) { Set(m_anchorMax, v); }
    // Both anchors at one point.
    void SetAnchors(Vector2 v) { SetAnchors(v, v); }
    void SetAnchors(Vector2 min, Vector2 max) {
        Set(m_anchorMin, min);
        Set(m_anchorMax, max);
    }
    void SetPivot(Vector2 v) { Set(m_pivot, v); }
    void SetSizeDelta(Vector2 v) { Set(m_sizeDelta, v); }

    Vector2 anchoredPosition() const;
    // Also places the Transform at once, so positions read back in the same frame are current.
    void SetAnchoredPosition(Vector2 p);

    // In the object's own units, relative to the pivot (x, y is the lower-left corner).
    Rect rect() const;
    Vector2 size() const;
    // Changes sizeDelta so the rectangle has this size with the current anchors.
    void SetSize(Vector2 size);
    void SetSizeOnAxis(int axis, float size);

    RectTransform* parentRect() const;
    // Lower-left, upper-left, upper-right, lower-right, in screen pixels.
    void GetWorldCorners(Vector3 corners[4]) const;
    // Axis-aligned bounds of the world corners.
    Rect screenRect() const;
    Vector2 ScreenToLocal(Vector2 screenPoint) const;
    bool ContainsScreenPoint(Vector2 screenPoint) const;

    // Writes the Transform's local position from the anchors (the UI pass calls it top-down).
    void ApplyLayout();

    RectTransform();
    ~RectTransform() override;
    void OnDestroy() override;
    // A RectTransform or Canvas came or went somewhere: every cached lookup is made again.
    static void NoteStructureChanged() { ++s_structureVersion; }
    // Changes with every such change and every change of the object tree.
    static uint32_t structureVersion() { return s_structureVersion; }
    // Between these, sizes are worked out once per rectangle until a layout input changes (a layout
    // pass asks for the same parents' sizes over and over).
    static void BeginLayoutPass() { s_passEpoch = ++s_lastEpoch; }
    static void EndLayoutPass() { s_passEpoch = 0; }
    static void NoteLayoutInputChanged() {
        if (s_passEpoch) s_passEpoch = ++s_lastEpoch;
    }

private:
    friend void RegisterUIComponents();
    void Set(Vector2& field, Vector2 v);
    // The parent's RectTransform and this object's Canvas, looked up again only when the parent
    // changes or the UI's structure does (layout asks for them many times per node and frame).
    void RefreshLookups() const;
    Canvas* ownCanvas() const;
    // This object's canvas when it is a root one (its size is then the screen's).
    Canvas* rootCanvas() const;
    Vector2 ParentSize() const;
    Vector2 AnchorReference() const;
    void SyncFromTransform() const;

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_sizeDelta{100, 100};
    mutable Vector2 m_anchoredPosition;
    mutable Vector2 m_written;
    mutable bool m_hasWritten = false;
    mutable const Transform* m_lookupParent = nullptr;
    mutable RectTransform* m_parentRect = nullptr;
    mutable Canvas* m_canvas = nullptr;
    mutable bool m_isRootCanvas = false;
    mutable uint32_t m_lookupVersion = 0;
    mutable Vector2 m_passSize;
    mutable uint32_t m_passSizeEpoch = 0;
    static uint32_t s_structureVersion;
    static uint32_t s_passEpoch, s_lastEpoch;
};

} // namespace engine
