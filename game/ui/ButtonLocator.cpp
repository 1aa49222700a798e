/*
 * Finds a screen point where a press would really land on a given object. Both entry points bring
 * the layout up to date first, then CenterOf turns the object's rectangle into its centre and
 * raycasts there to see what is on top.
 */
#include "game/ui/ButtonLocator.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/ui/HoldToRideButton.h"

namespace drift {

namespace {
// Nothing (the loading screen, a dialog) may lie over it.
std::optional<engine::Vector2> CenterOf(engine::GameObject* go) {
    // Inactive through itself or through a parent counts as off screen.
    if (!go || !go->activeInHierarchy()) return std::nullopt;
    auto* rt = go->GetComponent<engine::RectTransform>();
    if (!rt) return std::nullopt;
    engine::Rect r = rt->screenRect();
    engine::Vector2 centre{r.x + 0.5f * r.width, r.y + 0.5f * r.height};
    if (engine::UISystem* ui = engine::UISystem::Current()) {
        engine::GameObject* hit = ui->Raycast(centre);
        engine::Transform* t = hit ? hit->transform() : nullptr;
        // The ray often hits a child such as the label, so climb from the hit: reaching the button
        // means the press is its own, running out of parents means something else covers it.
        while (t && t != go->transform())
            t = t->parent();
        if (!t) return std::nullopt;
    }
    return centre;
}
} // namespace

std::optional<engine::Vector2> ButtonLocator::PressableCenter(engine::GameObject* go) {
    if (engine::UISystem* ui = engine::UISystem::Current()) ui->UpdateLayout();
    return CenterOf(go);
}

std::optional<engine::Vector2> ButtonLocator::ScreenCenterOf(const std::string& objectName) {
    // A panel shown this frame has not been laid out yet.
    if (engine::UISystem* ui = engine::UISystem::Current()) ui->UpdateLayout();
    for (engine::Button* b : engine::World::Get().FindObjectsOfType<engine::Button>())
        if (b->interactable && b->gameObject()->name() == objectName)
            if (auto c = CenterOf(b->gameObject())) return c;
    // The ride button is a separate component type, so the search above does not find it by
    // itself. A covered or hidden match does not end the search; the next object of the same name
    // is tried.
    for (HoldToRideButton* b : engine::World::Get().FindObjectsOfType<HoldToRideButton>())
        if (b->gameObject()->name() == objectName)
            if (auto c = CenterOf(b->gameObject())) return c;
    return std::nullopt;
}

} // namespace drift
