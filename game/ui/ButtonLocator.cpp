#include "game/ui/ButtonLocator.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/HoldToRideButton.h"

namespace drift {

namespace {
std::optional<engine::Vector2> CenterOf(engine::GameObject* go) {
    auto* rt = go->GetComponent<engine::RectTransform>();
    if (!rt) return std::nullopt;
    engine::Rect r = rt->screenRect();
    return engine::Vector2{r.x + 0.5f * r.width, r.y + 0.5f * r.height};
}
} // namespace

std::optional<engine::Vector2> ButtonLocator::ScreenCenterOf(const std::string& objectName) {
    for (engine::Button* b : engine::World::Get().FindObjectsOfType<engine::Button>())
        if (b->interactable && b->gameObject()->name() == objectName && b->gameObject()->activeInHierarchy())
            return CenterOf(b->gameObject());
    for (HoldToRideButton* b : engine::World::Get().FindObjectsOfType<HoldToRideButton>())
        if (b->gameObject()->name() == objectName && b->gameObject()->activeInHierarchy()) return CenterOf(b->gameObject());
    return std::nullopt;
}

} // namespace drift
