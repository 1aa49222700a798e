/*
 * Builds a JSON report of the texts and buttons a player can see and press at this moment. Build
 * brings the layout up to date, then a Walker goes depth first through the objects under each root
 * canvas and adds entries in that order. Rectangles are cut by the masks above them, and a button
 * is listed only if a press at the middle of what remains would go to it. Screen rectangles start
 * at the bottom left, while the report counts y from the top.
 */
#include "engine/ui/UILayoutReport.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UISystem.h"

namespace engine {

namespace {

using Json = nlohmann::ordered_json;

// Rectangles that do not meet give size 0, never a negative one, so callers can test width and
// height.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

// What the masks above an object leave of a screen rectangle.
Rect Clipped(Transform* t, Rect r) {
    // Starts at the object itself, so a mask on it clips it too.
    for (; t; t = t->parent()) {
        auto* mask = t->gameObject()->GetComponent<RectMask2D>();
        auto* rt = t->gameObject()->GetComponent<RectTransform>();
        if (mask && mask->enabled() && rt) r = Intersect(r, rt->screenRect());
    }
    return r;
}

// Alphas multiply up the tree: a group at 0.5 inside another at 0.5 leaves 0.25.
float GroupAlpha(Transform* t) {
    float a = 1.f;
    for (; t; t = t->parent())
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>())
            if (g->enabled()) a *= g->alpha;
    return a;
}

// What a player calls a button: buttons, toggles, and anything else that takes a press on its own
// (a hold-to-start pad); sliders, scroll bars and scroll views are dragged, not pressed.
bool IsButton(Component* c) {
    // Both are Selectables, which the next test turns away, so they have to be accepted first.
    if (ComponentCast<Button>(c) || ComponentCast<Toggle>(c)) return true;
    return ComponentCast<IPointerDownHandler>(c) && !ComponentCast<Selectable>(c) && !ComponentCast<IDragHandler>(c);
}

// Searches from `go` itself upwards and stops at the nearest object with an active component of
// type H; null when there is none or `go` is null.
template <class H> GameObject* HandlerAbove(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        for (auto& c : t->gameObject()->components())
            if (c->isAlive() && c->isActiveAndEnabled() && ComponentCast<H>(c.get())) return t->gameObject();
    return nullptr;
}

// The object a press on `hit` goes to, as the pointer routing picks it.
GameObject* PressTarget(GameObject* hit) {
    // A press handler anywhere up the tree wins over a nearer object that handles only clicks.
    GameObject* down = HandlerAbove<IPointerDownHandler>(hit);
    return down ? down : HandlerAbove<IPointerClickHandler>(hit);
}

std::string Label(GameObject* go) {
    for (Text* t : go->GetComponentsInChildren<Text>())
        if (t->isActiveAndEnabled() && !t->text().empty()) return t->text();
    return {};
}

struct Walker {
    UISystem& ui;
    int screenHeight;
    Json& out;

    Json RectJson(const Rect& r) const {
        // Rounds in double, because a tenth held in a float would print with a tail of extra
        // digits.
        auto round = [](float v) { return std::round(double(v) * 10.0) / 10.0; };
        // On a screen 1000 high, y = 100 with height 50 becomes 1000 - 100 - 50 = 850, the
        // distance from the top down to the upper edge.
        return Json::array({round(r.x), round(float(screenHeight) - r.y - r.height), round(r.width), round(r.height)});
    }

    void Add(const std::string& path, const char* kind, const Rect& r, const std::string& text) {
        out.push_back(Json{{"path", path}, {"kind", kind}, {"rect", RectJson(r)}, {"text", text}});
    }

    void Visit(Transform* t, const std::string& parentPath) {
        GameObject* go = t->gameObject();
        if (!go->activeInHierarchy()) return;
        std::string path = parentPath.empty() ? go->name() : parentPath + "/" + go->name();
        bool button = false; // one entry per object
        for (auto& c : go->components()) {
            if (!c->isAlive() || !c->isActiveAndEnabled()) continue;
            if (auto* text = ComponentCast<Text>(c.get())) {
                float alpha = text->color.a * text->tint.a * GroupAlpha(t);
                Rect r = Clipped(t, text->linesScreenRect());
                if (alpha > 0.01f && r.width > 0 && r.height > 0) Add(path, "text", r, text->text());
            } else if (!button && IsButton(c.get())) {
                // Set before the checks below, so once one button component is judged, a second on
                // the same object is not tried.
                button = true;
                auto* rt = go->GetComponent<RectTransform>();
                if (!rt) continue;
                Rect r = Clipped(t, rt->screenRect());
                if (r.width <= 0 || r.height <= 0) continue;
                // The middle of the visible part: a button from x = 0 to 100 with only 60 to 100
                // unmasked is tested at 80, since its own middle is hidden.
                Vector2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
                // The hit may be a child such as the label, so the test compares the object the
                // press is routed to. A button covered by something that takes the press itself is
                // left out.
                if (PressTarget(ui.Raycast(centre)) == go) Add(path, "button", r, Label(go));
            }
        }
        for (Transform* child : t->children()) Visit(child, path);
    }
};

} // namespace

std::string UILayoutReport::Build(UISystem& ui) {
    ui.UpdateLayout();
    const int w = Input::screenWidth(), h = Input::screenHeight();
    Json elements = Json::array();
    Walker walker{ui, h, elements};
    for (Canvas* canvas : Canvas::RootCanvasesInOrder()) walker.Visit(canvas->transform(), {});
    Rect safe = Input::safeArea();
    Json report;
    report["window"] = Json::array({w, h});
    report["safeArea"] = walker.RectJson(safe);
    // The walker writes into `elements` by reference, so it is moved out only after the last
    // visit.
    report["elements"] = std::move(elements);
    return report.dump();
}

bool UILayoutReport::Write(UISystem& ui, const std::string& path) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << Build(ui) << '\n';
    // Closing flushes what is still buffered, so a failed write shows in the stream state returned
    // below, as does a failed open.
    f.close();
    return bool(f);
}

} // namespace engine
