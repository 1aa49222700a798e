/*
 * Works out a UI rectangle's size and position from its parent's size and writes the position to
 * the Transform. Sizes are asked for up the chain of parents until a root canvas, or the screen
 * where there is no parent rectangle. ApplyLayout remembers what it wrote, so SyncFromTransform
 * can tell a later direct move of the Transform from its own work. Parent and canvas lookups are
 * cached against the structure version, sizes against the epoch of the layout pass.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

// Starts at 1 while m_lookupVersion starts at 0, so a new object's first lookup is never taken
// from the empty cache.
uint32_t RectTransform::s_structureVersion = 1;
uint32_t RectTransform::s_passEpoch = 0, RectTransform::s_lastEpoch = 0;

RectTransform::RectTransform() { NoteStructureChanged(); }
RectTransform::~RectTransform() { NoteStructureChanged(); }
void RectTransform::OnDestroy() { NoteStructureChanged(); }

void RectTransform::Set(Vector2& field, Vector2 v) { SetLayoutInput(*this, field, v); }

void RectTransform::RefreshLookups() const {
    const Transform* p = transform()->parent();
    if (m_lookupVersion == s_structureVersion && m_lookupParent == p) return;
    m_lookupParent = p;
    m_parentRect = p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
    m_canvas = gameObject()->GetComponent<Canvas>();
    m_isRootCanvas = m_canvas && m_canvas->isRootCanvas();
    m_lookupVersion = s_structureVersion;
}

Canvas* RectTransform::ownCanvas() const {
    RefreshLookups();
    return m_canvas;
}

Canvas* RectTransform::rootCanvas() const {
    RefreshLookups();
    return m_isRootCanvas ? m_canvas : nullptr;
}

RectTransform* RectTransform::parentRect() const {
    RefreshLookups();
    return m_parentRect;
}

Vector2 RectTransform::ParentSize() const {
    if (RectTransform* p = parentRect()) return p->size();
    return {float(Input::screenWidth()), float(Input::screenHeight())};
}

Rect RectTransform::rect() const {
    Vector2 s = size();
    return {-m_pivot.x * s.x, -m_pivot.y * s.y, s.x, s.y};
}

Vector2 RectTransform::size() const {
    if (Canvas* canvas = rootCanvas()) return canvas->canvasSize();
    // Epoch 0 means no pass is running. Sizes worked out then are stored with epoch 0 too, and the
    // first test keeps them from being reused.
    if (s_passEpoch && m_passSizeEpoch == s_passEpoch) return m_passSize;
    Vector2 ps = ParentSize();
    // With a parent 800 wide, anchors at 0.25 and 0.75 and a sizeDelta of -20, the width is 800 *
    // 0.5 - 20 = 380.
    Vector2 size{ps.x * (m_anchorMax.x - m_anchorMin.x) + m_sizeDelta.x, ps.y * (m_anchorMax.y - m_anchorMin.y) + m_sizeDelta.y};
    m_passSize = size;
    m_passSizeEpoch = s_passEpoch;
    return size;
}

void RectTransform::SetSize(Vector2 s) {
    Vector2 ps = ParentSize();
    SetSizeDelta({s.x - ps.x * (m_anchorMax.x - m_anchorMin.x), s.y - ps.y * (m_anchorMax.y - m_anchorMin.y)});
}

void RectTransform::SetSizeOnAxis(int axis, float s) {
    Vector2 cur = size();
    if (axis == 0) cur.x = s;
    else cur.y = s;
    SetSize(cur);
}

Vector2 RectTransform::AnchorReference() const {
    Vector2 ps = ParentSize();
    Vector2 ppivot{0, 0};
    if (RectTransform* p = parentRect()) ppivot = p->m_pivot;
    // Parent rectangle relative to the parent's pivot.
    float px = -ppivot.x * ps.x, py = -ppivot.y * ps.y;
    Vector2 lo{px + ps.x * m_anchorMin.x, py + ps.y * m_anchorMin.y};
    Vector2 hi{px + ps.x * m_anchorMax.x, py + ps.y * m_anchorMax.y};
    // The point of the anchor rectangle that the pivot sits on when the anchored position is zero.
    // For a parent 800 wide with pivot 0.5 and anchors 0.25 and 0.75, lo is -200 and hi is 200; an
    // own pivot of 0 gives -200, one of 0.5 gives 0.
    return {lo.x + (hi.x - lo.x) * m_pivot.x, lo.y + (hi.y - lo.y) * m_pivot.y};
}

void RectTransform::SyncFromTransform() const {
    // Before the first ApplyLayout there is no written position to compare with, so whatever the
    // Transform holds is not taken for a move.
    if (!m_hasWritten) return;
    Vector3 lp = transform()->localPosition();
    Vector2 now{lp.x, lp.y};
    if (!(now == m_written)) {
        m_anchoredPosition += now - m_written;
        m_written = now;
    }
}

Vector2 RectTransform::anchoredPosition() const {
    SyncFromTransform();
    return m_anchoredPosition;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    // Takes in a pending Transform move before p replaces the value; otherwise the sync inside
    // ApplyLayout would add that move on top of p.
    SyncFromTransform();
    m_anchoredPosition = p;
    ApplyLayout();
}

void RectTransform::ApplyLayout() {
    if (rootCanvas()) return;
    // Must come before the Transform is overwritten, or a move made directly on it would be lost.
    SyncFromTransform();
    Vector2 ref = AnchorReference();
    Vector2 want = ref + m_anchoredPosition;
    Vector3 lp = transform()->localPosition();
    if (lp.x != want.x || lp.y != want.y) transform()->setLocalPosition({want.x, want.y, lp.z});
    m_written = want;
    m_hasWritten = true;
}

void RectTransform::GetWorldCorners(Vector3 c[4]) const {
    Rect r = rect();
    const Matrix4x4& m = transform()->localToWorldMatrix();
    c[0] = m.MultiplyPoint3x4({r.x, r.y, 0});
    c[1] = m.MultiplyPoint3x4({r.x, r.y + r.height, 0});
    c[2] = m.MultiplyPoint3x4({r.x + r.width, r.y + r.height, 0});
    c[3] = m.MultiplyPoint3x4({r.x + r.width, r.y, 0});
}

Rect RectTransform::screenRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, c[i].x), x1 = std::max(x1, c[i].x);
        y0 = std::min(y0, c[i].y), y1 = std::max(y1, c[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::ScreenToLocal(Vector2 p) const {
    Vector3 l = transform()->InverseTransformPoint({p.x, p.y, 0});
    return {l.x, l.y};
}

bool RectTransform::ContainsScreenPoint(Vector2 p) const {
    Rect r = rect();
    Vector2 l = ScreenToLocal(p);
    // Closed on all sides so a press on the exact edge of a full-screen panel still lands.
    return l.x >= r.x && l.x <= r.x + r.width && l.y >= r.y && l.y <= r.y + r.height;
}

} // namespace engine
