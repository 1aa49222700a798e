#include "game/ui/DrivingTrickItem.h"

#include <cmath>
#include <numbers>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace drift {

void DrivingTrickItem::SetupText(const std::string& text) {
    FindWidgets(); // a copy that was never active has not woken yet
    if (auto* t = trickNameText.get()) t->text = text;
}

void DrivingTrickItem::Awake() { FindWidgets(); }

void DrivingTrickItem::FindWidgets() {
    if (!rectTransform) rectTransform = gameObject()->GetComponent<engine::RectTransform>();
    if (!trickNameText) trickNameText = gameObject()->GetComponentInChildren<engine::Text>(true);
}

void DrivingTrickItem::OnEnable() { currentLiveTime = 0; }

void DrivingTrickItem::Update() {
    float dt = engine::Time::deltaTime();
    currentLiveTime += dt;
    if (auto* t = trickNameText.get()) {
        float k = liveTimeTotal > 0 ? currentLiveTime / liveTimeTotal : 1.f;
        t->color.a = engine::Mathf::Clamp01(std::sin(k * std::numbers::pi_v<float>) * 1.3f);
    }
    if (auto* rt = rectTransform.get()) rt->SetAnchoredPosition(rt->anchoredPosition() + moveSpeed * dt);
}

void DrivingTrickItem::Register() {
    engine::ComponentRegistry::Get()
        .Add<DrivingTrickItem>("DrivingTrickItem")
        .Field("liveTimeTotal", &DrivingTrickItem::liveTimeTotal)
        .Field("moveSpeed", &DrivingTrickItem::moveSpeed)
        .Field("trickNameText", &DrivingTrickItem::trickNameText)
        .Field("rectTransform", &DrivingTrickItem::rectTransform);
}

} // namespace drift
