#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/CanvasTree.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {
// Never destroyed: objects torn down at exit still report their changes here.
std::vector<Ref<Canvas>>& Registry() {
    static auto* r = new std::vector<Ref<Canvas>>();
    return *r;
}
long g_serial = 0;

void TreeChanged(Transform* t) {
    RectTransform::NoteStructureChanged(); // a canvas may have come above or gone from above a rectangle
    Canvas::MarkDirty(t, Canvas::kLayoutDirty | Canvas::kTreeDirty);
}
} // namespace

void Canvas::MarkDirty(const Transform* t, uint8_t what) {
    RectTransform::NoteLayoutInputChanged();
    if (!t) return;
    for (auto& r : Registry())
        if (Canvas* c = r.get(); c && t->IsChildOf(c->transform())) c->m_dirty |= what;
}

CanvasTree& Canvas::tree() {
    if (!m_tree) m_tree = std::make_unique<CanvasTree>();
    return *m_tree;
}

bool Canvas::isRootCanvas() const {
    if (m_rootCheckedAt == RectTransform::structureVersion()) return m_isRoot;
    m_rootCheckedAt = RectTransform::structureVersion();
    m_isRoot = true;
    for (Transform* t = transform()->parent(); t && m_isRoot; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) m_isRoot = false;
    return m_isRoot;
}

float Canvas::scaleFactor() const {
    if (auto* scaler = gameObject()->GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        return scaler->ScaleFor(Input::screenWidth(), Input::screenHeight());
    return 1.f;
}

Vector2 Canvas::canvasSize() const {
    float s = scaleFactor();
    return {float(Input::screenWidth()) / s, float(Input::screenHeight()) / s};
}

void Canvas::UpdateRootTransform() {
    float s = scaleFactor();
    Vector2 pivot{0.5f, 0.5f};
    if (auto* rt = gameObject()->GetComponent<RectTransform>()) pivot = rt->pivot();
    Transform* t = transform();
    const float w = float(Input::screenWidth()), h = float(Input::screenHeight());
    Vector3 want{w * pivot.x, h * pivot.y, 0};
    Vector3 scale{s, s, 1};
    if (Transform* p = t->parent()) {
        // An overlay ignores where its parent is; undo the parent's scale too.
        Vector3 ps = p->lossyScale();
        scale = {s / (ps.x != 0 ? ps.x : 1), s / (ps.y != 0 ? ps.y : 1), 1 / (ps.z != 0 ? ps.z : 1)};
        if (!(t->position() == want)) t->setPosition(want);
    } else if (!(t->localPosition() == want)) {
        t->setLocalPosition(want);
    }
    if (!(t->localScale() == scale)) t->setLocalScale(scale);
    if (!(t->localRotation() == Quaternion::identity())) t->setLocalRotation(Quaternion::identity());
    // The same sum as canvasSize().
    if (Vector2 size{w / s, h / s}; !(size == m_laidOutSize)) {
        m_laidOutSize = size;
        m_dirty |= kLayoutDirty;
    }
}

// Layout caches which objects have canvases. The first canvas starts listening to the object tree.
Canvas::Canvas() {
    RectTransform::NoteStructureChanged();
    GameObject::SetTreeObserver(&TreeChanged);
}
Canvas::~Canvas() { RectTransform::NoteStructureChanged(); }
void Canvas::OnDestroy() { RectTransform::NoteStructureChanged(); }

void Canvas::OnEnable() {
    m_enableSerial = ++g_serial;
    m_dirty = kLayoutDirty | kTreeDirty;
    auto& r = Registry();
    std::erase_if(r, [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
    r.push_back(Ref<Canvas>(this));
}

void Canvas::OnDisable() {
    std::erase_if(Registry(), [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
}

std::vector<Canvas*> Canvas::RootCanvasesInOrder() {
    std::vector<Canvas*> out;
    RootCanvasesInOrder(out);
    return out;
}

void Canvas::RootCanvasesInOrder(std::vector<Canvas*>& out) {
    out.clear();
    for (auto& c : Registry())
        if (Canvas* p = c.get(); p && p->isActiveAndEnabled() && p->isRootCanvas()) out.push_back(p);
    // Enable serials are unique, so the order is total and a plain sort (no buffer) is stable.
    std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->m_enableSerial < b->m_enableSerial;
    });
}

} // namespace engine
