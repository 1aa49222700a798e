/*
 * Gives every screen its common behaviour: switching its object on and off, announcing that
 * through static events, answering the back key and running two small animations. Showing injects
 * dependencies before the object becomes active, and both events are raised after the switch, so
 * subscribers see the new state. The animations are coroutines that hold references and check them
 * again, because objects can be destroyed between frames. Buttons being animated are listed in
 * m_pressedButtons so that disabling the panel can restore their size.
 */
#include "game/ui/BaseGUIPanel.h"

#include <algorithm>

#include "engine/content/ObjectCopy.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventBindings.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/GUIManager.h"
#include "game/ui/UISounds.h"

namespace drift {

// Static, so one subscription hears every panel; the argument tells which one it was.
engine::Event<BaseGUIPanel*> BaseGUIPanel::onShowPanel;
engine::Event<BaseGUIPanel*> BaseGUIPanel::onHidePanel;

void BaseGUIPanel::Show() {
    DI::DependencyInjector::MakeDependenciesInjected(this);
    gameObject()->SetActive(true);
    onShowPanel.Raise(this); // every subscriber is guarded
}

void BaseGUIPanel::Hide() {
    gameObject()->SetActive(false);
    onHidePanel.Raise(this);
}

bool BaseGUIPanel::ProcessGlobalBackButtonClick() {
    if (!canReceiveGlobalBackButtonClick) return false;
    OnGlobalBackButtonClick();
    return true;
}

// Hide is virtual, so a subclass that overrides it gets its own version on the back key too.
void BaseGUIPanel::OnGlobalBackButtonClick() { Hide(); }

void BaseGUIPanel::OnDestroy() {
    // Looked up without creating anything: at shutdown the manager may already be gone.
    if (auto* manager = DI::DependencyInjector::Resolve<GUIManager>()) manager->RemoveInstance(this);
}

void BaseGUIPanel::OnDisable() {
    for (auto& b : m_pressedButtons)
        if (engine::GameObject* go = b.get()) go->transform()->setLocalScale(engine::Vector3::one());
    m_pressedButtons.clear();
}

void BaseGUIPanel::PlayButtonPressAnimation(engine::Button* button) {
    if (!button) return;
    StartTask(ButtonPressAnimation(button->gameObject()));
}

// The reference is taken by value and lives in the coroutine's frame, which also keeps the
// lambda's capture of it valid across the waits.
engine::Task BaseGUIPanel::ButtonPressAnimation(engine::Ref<engine::GameObject> button) {
    m_pressedButtons.push_back(button);
    auto setScale = [&button](float s) {
        if (engine::GameObject* go = button.get()) go->transform()->setLocalScale({s, s, s});
    };
    setScale(PRESS_SCALE);
    for (int i = 0; i < 10; ++i) {
        // Grows in ten even steps, one a frame: 0.94 at i = 0, 0.97 at i = 5, 0.994 at i = 9. The
        // call after the loop sets exactly 1.
        setScale(PRESS_SCALE + (1 - PRESS_SCALE) * float(i) / 10.f);
        co_await engine::NextFrame{};
    }
    setScale(1);
    std::erase(m_pressedButtons, button);
}

void BaseGUIPanel::PlayGemsAnimation(engine::Vector3 startPosition, engine::Vector3 endPosition,
                                     engine::GameObject* gemIcon, int iconsCount) {
    if (!gemIcon) return;
    StartTask(GemsAnimation(startPosition, endPosition, gemIcon, iconsCount));
}

engine::Task BaseGUIPanel::GemsAnimation(engine::Vector3 startPosition, engine::Vector3 endPosition,
                                         engine::Ref<engine::GameObject> gemIcon, int iconsCount) {
    constexpr float speed = 3;
    std::vector<engine::Ref<engine::GameObject>> copies;
    engine::Vector2 size{100, 100};
    // Every copy gets the icon's own size; 100 by 100 is used when it has no RectTransform.
    if (auto* rt = gemIcon ? gemIcon->GetComponent<engine::RectTransform>() : nullptr) size = rt->size();
    // The flight ends once every copy has arrived; the copies stay under the panel, deactivated.
    for (;;) {
        // At most one copy a frame, on frame numbers divisible by 3, so five icons set off over 13
        // frames and fly as a stream.
        if (int(copies.size()) < iconsCount && engine::Time::frameCount() % 3 == 0 && gemIcon) {
            if (engine::GameObject* copy = engine::Instantiate(*gemIcon)) {
                copy->transform()->SetParent(transform(), true);
                copy->SetActive(true);
                if (auto* rt = copy->GetComponent<engine::RectTransform>()) rt->SetSize(size);
                copy->transform()->SetAsLastSibling();
                engine::Vector3 r = engine::Random::onUnitSphere();
                // Dropping z from the random direction scatters the starting points within 100
                // units of startPosition.
                engine::Vector3 p = startPosition + engine::Vector3{r.x, r.y, 0} * 100.f;
                p.z = copy->transform()->position().z + startPosition.z;
                copy->transform()->setPosition(p);
                copies.push_back(copy);
            } else {
                // Lowering the goal lets the loop end; otherwise it would wait for copies that
                // cannot be made.
                iconsCount = int(copies.size()); // nothing to copy from: fly what there is
            }
        }
        // The share of the remaining way covered this frame: 0.06 for a 0.02 s frame. The clamp
        // makes a frame longer than a third of a second land on the target instead of overshooting
        // it.
        float t = std::clamp(engine::Time::deltaTime() * speed, 0.f, 1.f);
        // False while copies are still to be launched, even if those in flight have landed. An
        // iconsCount of 0 or less makes it true on the first pass, so nothing is created.
        bool allArrived = int(copies.size()) >= iconsCount;
        for (auto& c : copies) {
            engine::GameObject* go = c.get();
            if (!go || !go->activeSelf()) continue;
            engine::Transform* tr = go->transform();
            tr->setPosition(engine::Vector3::Lerp(tr->position(), endPosition, t));
            tr->setLocalScale(engine::Vector3::Lerp(tr->localScale(), engine::Vector3::one() * 0.2f, t));
            // Moving by a share of the distance only creeps closer, so being within 1 unit counts
            // as arrival. Deactivating the copy makes later passes skip it, which also keeps the
            // tick to one per copy.
            if ((tr->position() - endPosition).magnitude() < 1) {
                go->SetActive(false);
                UISounds::PlayGemTick(); // the counter takes it in
            } else {
                allArrived = false;
            }
        }
        if (allArrived) co_return;
        co_await engine::NextFrame{};
    }
}

void BaseGUIPanel::Register() {
    engine::ComponentRegistry::Get()
        .Add<BaseGUIPanel>("BaseGUIPanel")
        .Field("canReceiveGlobalBackButtonClick", &BaseGUIPanel::canReceiveGlobalBackButtonClick)
        .Field("keepAcrossScenes", &BaseGUIPanel::keepAcrossScenes);
    auto& b = engine::EventBindings::Get();
    b.Add<BaseGUIPanel>("BaseGUIPanel", "Show", &BaseGUIPanel::Show);
    b.Add<BaseGUIPanel>("BaseGUIPanel", "Hide", &BaseGUIPanel::Hide);
    b.Add<BaseGUIPanel, engine::Button*>("BaseGUIPanel", "PlayButtonPressAnimation",
                                         &BaseGUIPanel::PlayButtonPressAnimation);
}

} // namespace drift
