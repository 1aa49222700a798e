/*
 * Moves a content rectangle inside a view by dragging, gliding and scrollbars. UpdateBounds
 * expresses both rectangles in the view's local space, and CalculateOffset says how far the
 * content must move to cover the view again; both the drag and the LateUpdate motion build on
 * these. LateUpdate runs the glide and the spring back, then compares bounds and position with the
 * last ones it stored and, on a change, refreshes the scrollbars and raises onValueChanged.
 * Scrollbars act in the other direction through the normalized setters.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Scrollbar.h"

namespace engine {

namespace {
// Returns a reference so one loop can write either axis; 0 is x and any other index is y.
float& Axis(Vector2& v, int a) { return a == 0 ? v.x : v.y; }
float Axis(const Vector2& v, int a) { return a == 0 ? v.x : v.y; }

// How far the content moves when pulled `over` past its edge: less and less the further it goes.
float RubberDelta(float over, float viewSize) {
    if (viewSize <= 0) return over;
    // Approaches viewSize but never reaches it, and keeps the sign of over. In a view of 200, a
    // pull of 100 gives (1 - 1 / 1.275) * 200, about 43.
    return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * Mathf::Sign(over);
}
} // namespace

RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return gameObject()->GetComponent<RectTransform>();
}

void ScrollRect::UpdateBounds() {
    RectTransform* view = ViewRect();
    RectTransform* c = content.get();
    if (!view) return;
    Rect vr = view->rect();
    m_viewBounds = {{vr.x, vr.y}, {vr.x + vr.width, vr.y + vr.height}};
    if (!c) {
        m_contentBounds = {};
        return;
    }
    Vector3 corners[4];
    c->GetWorldCorners(corners);
    Vector2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (auto& w : corners) {
        Vector2 l = view->ScreenToLocal({w.x, w.y});
        lo = {std::min(lo.x, l.x), std::min(lo.y, l.y)};
        hi = {std::max(hi.x, l.x), std::max(hi.y, l.y)};
    }
    // Content smaller than the view behaves as if it filled the view around its pivot.
    for (int a = 0; a < 2; ++a) {
        float size = Axis(hi, a) - Axis(lo, a), viewSize = Axis(m_viewBounds.size(), a);
        float excess = viewSize - size;
        if (excess > 0) {
            // Keeps the edge at the pivot in place. Content from 100 to 200 with pivot 1 in a view
            // 300 high has its centre moved from 150 to 50, so it counts as -100 to 200 and the
            // padding lies below.
            float centre = (Axis(hi, a) + Axis(lo, a)) * 0.5f - excess * (Axis(c->pivot(), a) - 0.5f);
            Axis(lo, a) = centre - viewSize * 0.5f;
            Axis(hi, a) = centre + viewSize * 0.5f;
        }
    }
    m_contentBounds = {lo, hi};
}

// delta is a move not yet made; the result is the extra move that closes the gap it would leave.
// With a view of 0 to 100 and content of 0 to 300, a delta of 20 gives -20. An axis that does not
// scroll gets 0.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    Vector2 lo = m_contentBounds.min + delta, hi = m_contentBounds.max + delta;
    if (horizontal) {
        if (lo.x > m_viewBounds.min.x) offset.x = m_viewBounds.min.x - lo.x;
        else if (hi.x < m_viewBounds.max.x) offset.x = m_viewBounds.max.x - hi.x;
    }
    if (vertical) {
        if (hi.y < m_viewBounds.max.y) offset.y = m_viewBounds.max.y - hi.y;
        else if (lo.y > m_viewBounds.min.y) offset.y = m_viewBounds.min.y - lo.y;
    }
    return offset;
}

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = content.get();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    if (!horizontal) p.x = cur.x;
    if (!vertical) p.y = cur.y;
    if (!(p == cur)) {
        c->SetAnchoredPosition(p);
        UpdateBounds();
    }
}

float ScrollRect::NormalizedOnAxis(int a) {
    UpdateBounds();
    float cs = Axis(m_contentBounds.size(), a), vs = Axis(m_viewBounds.size(), a);
    float vmin = Axis(m_viewBounds.min, a), cmin = Axis(m_contentBounds.min, a);
    // Also keeps the division below from meeting a zero when content and view are the same size.
    if (cs <= vs + 1e-4f) return vmin > cmin ? 1.f : 0.f;
    // 0 means the lower or left edges meet, 1 the upper or right ones. Content 300 long that
    // starts 50 before a view of 100 gives 50 / 200 = 0.25.
    return (vmin - cmin) / (cs - vs);
}

void ScrollRect::SetNormalizedOnAxis(float v, int a) {
    RectTransform* c = content.get();
    if (!c) return;
    UpdateBounds();
    float hidden = Axis(m_contentBounds.size(), a) - Axis(m_viewBounds.size(), a);
    float wantMin = Axis(m_viewBounds.min, a) - v * hidden;
    Vector2 pos = c->anchoredPosition();
    float next = Axis(pos, a) + wantMin - Axis(m_contentBounds.min, a);
    // Differences of up to 0.01 are ignored, and then a running glide keeps its velocity too.
    if (std::fabs(Axis(pos, a) - next) > 0.01f) {
        Axis(pos, a) = next;
        c->SetAnchoredPosition(pos);
        Axis(m_velocity, a) = 0;
        UpdateBounds();
    }
}

Vector2 ScrollRect::normalizedPosition() { return {NormalizedOnAxis(0), NormalizedOnAxis(1)}; }
void ScrollRect::SetNormalizedPosition(Vector2 p) {
    SetNormalizedOnAxis(p.x, 0);
    SetNormalizedOnAxis(p.y, 1);
}
float ScrollRect::horizontalNormalizedPosition() { return NormalizedOnAxis(0); }
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalizedOnAxis(v, 0); }
float ScrollRect::verticalNormalizedPosition() { return NormalizedOnAxis(1); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalizedOnAxis(v, 1); }

// A press stops a running glide even if no drag follows.
void ScrollRect::OnInitializePotentialDrag(const PointerEventData&) { m_velocity = {}; }

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    RectTransform* view = ViewRect();
    if (!view || !content) return;
    UpdateBounds();
    // From the press, not from where the drag threshold was crossed: the content stays under the finger.
    m_pointerStartLocal = view->ScreenToLocal(e.pressPosition);
    m_contentStartPosition = content->anchoredPosition();
    m_dragging = true;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    RectTransform* view = ViewRect();
    RectTransform* c = content.get();
    if (!m_dragging || !view || !c) return;
    UpdateBounds();
    // Measured from the start of the drag each time rather than added up per event, so rounding
    // errors do not build up.
    Vector2 pos = m_contentStartPosition + (view->ScreenToLocal(e.position) - m_pointerStartLocal);
    Vector2 offset = CalculateOffset(pos - c->anchoredPosition());
    // Puts the content back at the edge; Elastic then gives part of the pull back. In a view of
    // 200, a target 100 too far right has offset -100 and ends about 43 past the edge.
    pos += offset;
    if (movementType == MovementType::Elastic) {
        if (offset.x != 0) pos.x -= RubberDelta(offset.x, m_viewBounds.size().x);
        if (offset.y != 0) pos.y -= RubberDelta(offset.y, m_viewBounds.size().y);
    }
    SetContentAnchoredPosition(pos);
}

void ScrollRect::OnEndDrag(const PointerEventData&) { m_dragging = false; }

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    // The scrollbar fields can be reassigned while enabled, so the subscriptions follow them here.
    if (!(m_subscribedH == horizontalScrollbar) || !(m_subscribedV == verticalScrollbar)) {
        Subscribe(false);
        Subscribe(true);
    }
    UpdateBounds();
    // Unscaled: menus keep scrolling while the game is paused.
    float dt = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset({});
    if (dt > 0 && !m_dragging && (!(offset == Vector2{}) || !(m_velocity == Vector2{}))) {
        Vector2 pos = c->anchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if (movementType == MovementType::Elastic && Axis(offset, a) != 0) {
                float speed = Axis(m_velocity, a);
                // SmoothDamp updates speed through its reference, so it has to be stored again for
                // the next frame.
                Axis(pos, a) = Mathf::SmoothDamp(Axis(pos, a), Axis(pos, a) + Axis(offset, a), speed, elasticity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                Axis(m_velocity, a) = speed;
            } else if (inertia) {
                // The rate is the share of velocity left after one second, whatever the frame
                // rate: at 0.25, two steps of half a second keep 0.5 each.
                float v = Axis(m_velocity, a) * std::pow(decelerationRate, dt);
                // A decaying velocity would otherwise linger near zero and keep this block
                // running.
                if (std::fabs(v) < 1) v = 0;
                Axis(m_velocity, a) = v;
                Axis(pos, a) += v * dt;
            } else {
                Axis(m_velocity, a) = 0;
            }
        }
        if (movementType == MovementType::Clamped) pos += CalculateOffset(pos - c->anchoredPosition());
        SetContentAnchoredPosition(pos);
    }
    if (m_dragging && inertia && dt > 0) {
        Vector2 now = (c->anchoredPosition() - m_prevPosition) / dt;
        // Blends in the newest speed, fully once a frame takes 0.1 s, so one uneven frame does not
        // decide the glide after release. Holding still lets the velocity fade.
        float t = Mathf::Clamp01(dt * 10);
        m_velocity = m_velocity + (now - m_velocity) * t;
    }
    Vector2 position = c->anchoredPosition();
    if (!m_hasPrev || !(m_viewBounds == m_prevViewBounds) || !(m_contentBounds == m_prevContentBounds) ||
        !(position == m_prevPosition)) {
        UpdateScrollbars(offset);
        // The first pass after enabling sets the scrollbars but raises no event, as nothing has
        // scrolled yet.
        if (m_hasPrev) onValueChanged.Raise(normalizedPosition());
        m_prevViewBounds = m_viewBounds;
        m_prevContentBounds = m_contentBounds;
        m_prevPosition = position;
        m_hasPrev = true;
    }
}

void ScrollRect::UpdateScrollbars(Vector2 offset) {
    if (Scrollbar* h = horizontalScrollbar.get()) {
        float cs = m_contentBounds.size().x;
        // The visible share of the content: 100 of 300 gives a third. Pulled 40 past the edge it
        // is 60 / 300 = 0.2, so the handle shrinks.
        h->SetSize(cs > 0 ? Mathf::Clamp01((m_viewBounds.size().x - std::fabs(offset.x)) / cs) : 1.f);
        // Without notifying, because the event would return to SetHorizontalNormalizedPosition,
        // which can move the content and clear its velocity.
        h->SetValueWithoutNotify(NormalizedOnAxis(0));
    }
    if (Scrollbar* v = verticalScrollbar.get()) {
        float cs = m_contentBounds.size().y;
        v->SetSize(cs > 0 ? Mathf::Clamp01((m_viewBounds.size().y - std::fabs(offset.y)) / cs) : 1.f);
        v->SetValueWithoutNotify(NormalizedOnAxis(1));
    }
}

void ScrollRect::Subscribe(bool on) {
    auto hd = Delegate<void(float)>::Bind<&ScrollRect::SetHorizontalNormalizedPosition>(this);
    auto vd = Delegate<void(float)>::Bind<&ScrollRect::SetVerticalNormalizedPosition>(this);
    if (on) {
        if (Scrollbar* h = horizontalScrollbar.get()) h->onValueChanged.Subscribe(hd);
        if (Scrollbar* v = verticalScrollbar.get()) v->onValueChanged.Subscribe(vd);
        m_subscribedH = horizontalScrollbar;
        m_subscribedV = verticalScrollbar;
    } else {
        // Uses the remembered scrollbars, not the current fields, so one that has been swapped out
        // is still released.
        if (Scrollbar* h = m_subscribedH.get()) h->onValueChanged.Remove(hd);
        if (Scrollbar* v = m_subscribedV.get()) v->onValueChanged.Remove(vd);
        m_subscribedH.reset();
        m_subscribedV.reset();
    }
}

void ScrollRect::OnEnable() {
    // Removing first keeps a handler from being subscribed twice.
    Subscribe(false);
    Subscribe(true);
    m_hasPrev = false;
}

void ScrollRect::OnDisable() {
    Subscribe(false);
    // A drag in progress ends here; later OnDrag calls are ignored until a new OnBeginDrag.
    m_dragging = false;
    m_velocity = {};
}

} // namespace engine
