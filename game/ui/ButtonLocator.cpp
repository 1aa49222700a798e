#include "game/ui/ButtonLocator.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/ui/HoldToRideButton.h"

namespace drift {

namespace {
// Nothing (the loading screen, a dialog) may lie over it.
std::optional<engine::Vector2> CenterOf(engine::GameObject* go) {
    if (!go || !go->activeInHierarchy()) return std::nullopt;
    auto* rt = go->GetComponent<engine::RectTransform>();
    if (!rt) return std::nullopt;
    engine::Rect r = rt->screenRect();
    engine::Vector2 centre{r.x + 0.5f * r.width, r.y + 0.5f * r.height};
    if (engine::UISystem* ui = engine::UISystem::Current()) {
        engine::GameObject* hit = ui->Raycast(centre);
        engine::Transform* t = hit ? hit->transform() : nullptr;
        while (t && t != go->transform())
            t = t->parent();
        if (!t) return std::nullopt;
    }
    return centre;
}

// The centre of the first live, active object of that name under `go` with a component of type T
// that `usable` accepts and that a press would reach.
template <class T, class Usable>
std::optional<engine::Vector2> FindPressable(engine::GameObject* go, const std::string& objectName, Usable usable) {
    if (!go->isAlive() || go->destroyQueued() || !go->activeInHierarchy()) return std::nullopt;
    if (go->name() == objectName)
        if (T* c = go->GetComponent<T>(); c && c->isAlive() && usable(*c))
            if (auto centre = CenterOf(go)) return centre;
    for (engine::Transform* child : go->transform()->children())
        if (auto centre = FindPressable<T>(child->gameObject(), objectName, usable)) return centre;
    return std::nullopt;
}
} // namespace

std::optional<engine::Vector2> ButtonLocator::PressableCenter(engine::GameObject* go) {
    if (engine::UISystem* ui = engine::UISystem::Current()) ui->UpdateLayout();
    return CenterOf(go);
}

std::optional<engine::Vector2> ButtonLocator::ScreenCenterOf(const std::string& objectName) {
    // A panel shown this frame has not been laid out yet.
    if (engine::UISystem* ui = engine::UISystem::Current()) ui->UpdateLayout();
    // Only what a canvas draws can be pressed: the canvases are searched, not the whole world.
    const std::vector<engine::Canvas*> canvases = engine::Canvas::RootCanvasesInOrder();
    for (engine::Canvas* canvas : canvases)
        if (auto c = FindPressable<engine::Button>(canvas->gameObject(), objectName,
                                                   [](const engine::Button& b) { return b.interactable; }))
            return c;
    for (engine::Canvas* canvas : canvases)
        if (auto c = FindPressable<HoldToRideButton>(canvas->gameObject(), objectName, [](const HoldToRideButton&) { return true; }))
            return c;
    return std::nullopt;
}

} // namespace drift
