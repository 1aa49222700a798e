#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Error.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasTree.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIAtlas.h"
#include "engine/ui/UITexture.h"

namespace engine {

namespace {

// Never destroyed, like the renderer's registries: a system may unregister during exit.
std::vector<UISystem*>& Live() {
    static auto* v = new std::vector<UISystem*>();
    return *v;
}

template <class H> bool HasHandler(GameObject* go) {
    for (auto& c : go->components())
        if (c->isAlive() && c->isActiveAndEnabled() && ComponentCast<H>(c.get())) return true;
    return false;
}

// The raycast target itself or its nearest ancestor with an enabled handler of this kind.
template <class H> GameObject* FindHandler(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (HasHandler<H>(t->gameObject())) return t->gameObject();
    return nullptr;
}

// Every enabled handler on the object; a throwing handler is logged and the others still run.
template <class H, class F> void Execute(GameObject* go, F&& f) {
    if (!go || !go->isAlive() || !go->activeInHierarchy()) return;
    std::vector<Ref<Component>> targets;
    for (auto& c : go->components())
        if (ComponentCast<H>(c.get())) targets.emplace_back(c.get());
    for (auto& r : targets) {
        Component* c = r.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        GuardedCall([&] { f(*ComponentCast<H>(c)); }, "UI event: ");
    }
}

bool ClipContains(const UIClipRect& c, Vector2 p) {
    return !c.enabled || (p.x >= float(c.x) && p.x <= float(c.x + c.w) && p.y >= float(c.y) && p.y <= float(c.y + c.h));
}

} // namespace

UISystem::UISystem() { Live().push_back(this); }

UISystem::~UISystem() { std::erase(Live(), this); }

UISystem* UISystem::Current() { return Live().empty() ? nullptr : Live().back(); }

bool UISystem::IsPointerOverUI() {
    UISystem* s = Current();
    return s && s->pointerOverUI();
}

void UISystem::ReleaseGraphics() { m_atlasGpu.reset(); }

// ---- layout and draw list ---------------------------------------------------------------

void UISystem::Refresh() {
    // A nested canvas hears of the changes inside it too, so it is up to date when it becomes a root.
    Canvas::RootCanvasesInOrder(m_canvases);
    for (Canvas* canvas : m_canvases) {
        GuardedCall(
            [&] {
                canvas->UpdateRootTransform();
                uint8_t dirty = canvas->TakeDirty();
                if (dirty & Canvas::kTreeDirty) canvas->tree().Rebuild(canvas->transform());
                if (dirty) canvas->tree().Layout();
                canvas->tree().UpdateScopes();
            },
            "UI layout: ");
    }
    m_itemsValid = true;
}

void UISystem::UpdateLayout() { Refresh(); }

// ---- pointer ------------------------------------------------------------------------------

GameObject* UISystem::Raycast(Vector2 p) {
    if (!m_itemsValid) Refresh();
    for (auto canvas = m_canvases.rbegin(); canvas != m_canvases.rend(); ++canvas) {
        const CanvasTree& tree = (*canvas)->tree();
        for (auto it = tree.items().rbegin(); it != tree.items().rend(); ++it) {
            Graphic* g = it->graphic;
            const CanvasTree::Scope& scope = tree.ScopeOf(*it);
            if (!scope.blocks || !g->raycastTarget || !ClipContains(scope.clip, p)) continue;
            if (!g->isAlive() || !g->isActiveAndEnabled()) continue;
            if (RectTransform* rt = g->rectTransform(); rt && rt->ContainsScreenPoint(p)) return g->gameObject();
        }
    }
    return nullptr;
}

PointerEventData UISystem::EventAt(Vector2 pos) {
    PointerEventData e;
    e.position = pos;
    e.delta = pos - m_lastPosition;
    e.pressPosition = m_pressPosition;
    e.hit = Raycast(pos);
    e.pressTarget = m_pressObject.get();
    e.dragging = m_dragging;
    return e;
}

void UISystem::Press(Vector2 pos) {
    if (m_pressActive) Release(pos);
    m_pressActive = true;
    m_pressPosition = m_lastPosition = pos;
    m_eligibleForClick = true;
    m_dragging = false;
    PointerEventData e = EventAt(pos);
    m_pressOverUI = e.hit != nullptr;
    GameObject* down = FindHandler<IPointerDownHandler>(e.hit);
    // An object that only handles clicks still owns the press.
    m_pressObject = down ? down : FindHandler<IPointerClickHandler>(e.hit);
    m_dragObject = FindHandler<IDragHandler>(e.hit);
    e.pressTarget = m_pressObject.get();
    if (down) Execute<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    if (GameObject* d = m_dragObject.get())
        Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnInitializePotentialDrag(e); });
}

void UISystem::Move(Vector2 pos) {
    if (!m_pressActive) return;
    PointerEventData e = EventAt(pos);
    GameObject* drag = m_dragObject.get();
    if (!m_dragging && drag && (pos - m_pressPosition).sqrMagnitude() >= dragThreshold * dragThreshold) {
        m_dragging = true;
        e.dragging = true;
        Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnBeginDrag(e); });
        // A drag owned by another object (the scroll view under a button) cancels the press.
        if (GameObject* press = m_pressObject.get(); press && press != drag) {
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
            m_pressObject.reset();
            m_eligibleForClick = false;
        }
    }
    if (m_dragging && drag && !(e.delta == Vector2{}))
        Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(e); });
    m_lastPosition = pos;
}

void UISystem::Release(Vector2 pos) {
    if (!m_pressActive) return;
    Move(pos);
    PointerEventData e = EventAt(pos);
    GameObject* press = m_pressObject.get();
    if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
    // Looked up after the release, when a pressed button is back to its full size.
    e.hit = Raycast(pos);
    if (press && m_eligibleForClick && FindHandler<IPointerClickHandler>(e.hit) == press)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
    if (m_dragging)
        if (GameObject* drag = m_dragObject.get()) Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnEndDrag(e); });
    m_pressActive = m_dragging = m_eligibleForClick = false;
    m_pressObject.reset();
    m_dragObject.reset();
}

void UISystem::RoutePointer() {
    bool held = Input::GetMouseButton(0);
    bool downFlag = Input::GetMouseButtonDown(0), upFlag = Input::GetMouseButtonUp(0);
    Vector2 pos = Input::mousePosition();
    // Edges come from the held state as well as the flags: a press fed between frames (tests,
    // scripted input) shows up as a change of the held state only.
    if (m_wasHeld && held && downFlag && upFlag) { // released and pressed again within one frame
        Release(pos);
        Press(pos);
    } else if (!m_wasHeld && !held && downFlag && upFlag) { // a tap within one frame
        Press(pos);
        Release(pos);
    } else if (!m_wasHeld && held) {
        Press(pos);
    } else if (m_wasHeld && !held) {
        Release(pos);
    } else if (held) {
        Move(pos);
    }
    m_wasHeld = held;
    // Asked about while the pointer is down (a press on a button must not also steer): worked out
    // now, against the tree the press was routed through. Other frames work it out when asked.
    m_overUIKnown = held || downFlag || upFlag;
    if (m_overUIKnown) m_overUI = Raycast(pos) != nullptr;
}

bool UISystem::pointerOverUI() {
    if (!m_overUIKnown) {
        m_overUI = Raycast(Input::mousePosition()) != nullptr;
        m_overUIKnown = true;
    }
    return m_overUI;
}

// ---- frame --------------------------------------------------------------------------------

void UISystem::BeforeUpdate() {
    Refresh();
    RoutePointer();
}

const UIMesh& UISystem::BuildMesh() {
    Refresh();
    if (!m_atlas) m_atlas = std::make_unique<UIAtlas>();
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_mesh.Clear();
        for (Canvas* canvas : m_canvases) {
            const CanvasTree& tree = canvas->tree();
            for (const CanvasTree::Item& item : tree.items()) {
                const CanvasTree::Scope& scope = tree.ScopeOf(item);
                m_mesh.SetClip(scope.clip);
                UIDrawContext ctx{m_mesh, *m_atlas, scope.alpha};
                GuardedCall([&] { item.graphic->Populate(ctx); }, "UI draw: ");
            }
        }
        if (!m_atlas->full()) break;
        // Too many glyph sizes at once: start the atlas over with only this frame's glyphs.
        m_atlas->ResetGlyphs();
    }
    return m_mesh;
}

void UISystem::Render() {
    if (!m_rendering) return;
    const UIMesh& mesh = BuildMesh();
    if (m_atlas->TakeChanged()) ++m_atlasVersion;
    RenderBackend* backend = RenderSystem::Get().backend();
    if (!backend) return; // the window is not there yet
    const OverlayImage atlas{m_atlas->pixels().data(), UIAtlas::kSize, UIAtlas::kSize, true, m_atlasVersion, &m_atlasGpu};
    m_overlayBatches.clear();
    for (const UIBatch& b : mesh.batches) {
        OverlayBatch& o = m_overlayBatches.emplace_back();
        o.image = b.texture.texture ? b.texture.texture->overlayImage() : atlas;
        o.nativeTexture = b.texture.texture ? 0 : b.texture.external;
        o.clip = b.clip;
        o.firstIndex = b.firstIndex;
        o.indexCount = b.indexCount;
    }
    backend->DrawOverlay({&mesh.vertices, &mesh.indices, &m_overlayBatches, Input::screenWidth(), Input::screenHeight(),
                          m_framebuffer});
}

void UISystem::EndOfFrame() {
    // The destroy queue has run: the canvases it changed read their trees again before next use.
    m_itemsValid = false;
}

} // namespace engine
