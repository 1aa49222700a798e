/*
 * Animates one floating message: each frame adds to its age, derives the alpha of its texts from a
 * sine of that age and moves its rectangle. The texts are gathered once by FindWidgets, which both
 * SetupText and Awake call because either may come first. The item does not hide itself when its
 * time is up; its owner does that, and OnEnable restarts the age for the next showing.
 */
#include "game/ui/DrivingTrickItem.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <cmath>
#include <numbers>

namespace drift {

void DrivingTrickItem::SetupText(const std::string& text) {
    FindWidgets(); // a copy that was never active has not woken yet
    if (auto* t = trickNameText.get()) t->SetText(text);
    for (auto& [t, alpha] : m_texts)
        if (engine::Text* shadow = t.get()) shadow->SetText(text);
}

void DrivingTrickItem::Awake() {
    FindWidgets();
}

void DrivingTrickItem::FindWidgets() {
    if (!rectTransform) rectTransform = gameObject()->GetComponent<engine::RectTransform>();
    // The alphas must be gathered before Update first overwrites them; gathering again later would
    // take a half-faded alpha for the full one.
    if (!m_texts.empty()) return;
    std::vector<engine::Text*> texts;
    CollectTexts(transform(), texts);
    for (engine::Text* t : texts)
        m_texts.emplace_back(t, t->color.a);
    // Drawn last, so on top of its shadows.
    if (!trickNameText && !texts.empty()) trickNameText = texts.back();
}

void DrivingTrickItem::CollectTexts(engine::Transform* t, std::vector<engine::Text*>& out) {
    // Parent first, then children in order, so the last entry is the last text in the hierarchy.
    if (auto* text = t->gameObject()->GetComponent<engine::Text>()) out.push_back(text);
    for (int i = 0; i < t->childCount(); ++i)
        CollectTexts(t->GetChild(i), out);
}

void DrivingTrickItem::OnEnable() {
    currentLiveTime = 0;
}

void DrivingTrickItem::Update() {
    float dt = engine::Time::deltaTime();
    currentLiveTime += dt;
    float k = liveTimeTotal > 0 ? currentLiveTime / liveTimeTotal : 1.f;
    // The factor 1.3 and the clamp give a plateau: k = 0.1 gives about 0.40, and from about k =
    // 0.28 to 0.72 alpha holds at 1. Between k = 1 and 2 the sine is negative, so an item not yet
    // hidden stays at 0.
    float alpha = engine::Mathf::Clamp01(std::sin(k * std::numbers::pi_v<float>) * 1.3f);
    for (auto& [t, baseAlpha] : m_texts)
        if (engine::Text* text = t.get()) text->color.a = alpha * baseAlpha;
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
