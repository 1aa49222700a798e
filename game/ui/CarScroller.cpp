/*
 * Turns free scrolling of the car row into stops at whole cars, working on the scroll bar's value
 * from 0 to 1. Pointer events and bar presses clear targetPos; once nothing is held, Update waits
 * for the row to slow down, picks the nearest stop and eases toward it. GlideTo sets the same
 * target from code. stepsCount has to be set before FitContent or GlideTo is called, as both
 * compute from it.
 */
#include "game/ui/CarScroller.h"

#include <algorithm>
#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "game/ui/Cars3DRuller.h"

namespace drift {

void CarScroller::Start() {
    auto* ruller = engine::World::Get().FindObjectOfType<Cars3DRuller>();
    if (!ruller) {
        engine::Log::Error("CarScroller: no Cars3DRuller in the scene");
        return;
    }
    // The swipe area sits under the cars wherever the camera shows them.
    if (engine::Camera* cam = engine::Camera::main()) {
        engine::Vector3 p = cam->WorldToScreenPoint(ruller->transform()->position() - engine::Vector3{0, 3, 0});
        transform()->setPosition({p.x, p.y, 0});
    }
    ruller->SetupRuller(Bar(), this);
}

engine::Scrollbar* CarScroller::Bar() const {
    engine::ScrollRect* scroll = carScroll.get();
    return scroll ? scroll->horizontalScrollbar.get() : nullptr;
}

bool CarScroller::Held() const {
    engine::Scrollbar* bar = Bar();
    return draggedByUser || (bar && bar->isPressed());
}

void CarScroller::Update() {
    engine::Scrollbar* bar = Bar();
    if (!bar) return;
    // Pressing the scroll bar is a drag of its own: the old target must not pull the row back.
    if (bar->isPressed()) targetPos.reset();
    float dt = engine::Time::deltaTime();
    // A zero frame time is skipped because the speed below divides by it.
    if (!Held() && !targetIsReached && dt > 0) {
        float value = bar->value();
        if (targetPos) {
            // Each frame closes a share of the remaining gap: at 60 frames a second and a
            // coefficient of 8, about 13%.
            bar->SetValue(engine::Mathf::Lerp(value, *targetPos, dt * adjustmentSpeedCoef));
        } else if ((value - lastHorizontalPos) / dt < minSpeed) {
            // The signed speed: a row coasting back toward the first car snaps at once.
            UpdateTargetPoint();
        }
    }
    // Recorded while held too, so the first speed measured after release covers one frame and not
    // the whole drag.
    lastHorizontalPos = bar->value();
}

// With 5 steps the stops are 0.25 apart: 0.6 / 0.25 = 2.4 rounds to index 2, giving 0.5. The clamp
// keeps a value outside 0 to 1 on the first or last car, and the early return avoids dividing by
// zero.
float CarScroller::NearestSnap(float value, int steps) {
    if (steps < 2) return 0.f;
    float step = 1.f / float(steps - 1);
    // Halves go to the even neighbour.
    int index = std::clamp(int(std::nearbyint(value / step)), 0, steps - 1);
    return step * float(index);
}

void CarScroller::UpdateTargetPoint() {
    engine::Scrollbar* bar = Bar();
    targetPos = NearestSnap(bar ? bar->value() : 0.f, stepsCount);
    // Leftover inertia would keep moving the view against the glide.
    if (engine::ScrollRect* scroll = carScroll.get()) scroll->StopMovement();
}

void CarScroller::GlideTo(int index) {
    if (stepsCount < 2) return;
    index = std::clamp(index, 0, stepsCount - 1);
    // Index 2 of 5 cars becomes 2 / 4 = 0.5. Update does the moving, and a press before arrival
    // cancels it.
    targetPos = float(index) / float(stepsCount - 1);
    if (engine::ScrollRect* scroll = carScroll.get()) scroll->StopMovement();
}

void CarScroller::FitContent() {
    engine::ScrollRect* scroll = carScroll.get();
    engine::RectTransform* content = scroll ? scroll->content.get() : nullptr;
    if (!content) return;
    engine::RectTransform* view = scroll->viewport ? scroll->viewport.get()
                                                   : scroll->gameObject()->GetComponent<engine::RectTransform>();
    float viewWidth = view ? view->rect().width : 0.f;
    // The scrollable range is content width minus view width, so the view's width is added on top:
    // 5 cars at 720 leave 2880 to scroll, and one page of 720 moves the value by 0.25, one car.
    content->SetSizeOnAxis(0, viewWidth + float(std::max(0, stepsCount - 1)) * pageWidth);
    scroll->SetHorizontalNormalizedPosition(0);
}

void CarScroller::OnPointerDown(const engine::PointerEventData&) {
    draggedByUser = true;
    targetPos.reset();
}

void CarScroller::OnBeginDrag(const engine::PointerEventData&) {
    draggedByUser = true;
    targetPos.reset();
}

// Clearing the target on release lets Update judge the coasting speed before it chooses a stop.
void CarScroller::OnPointerUp(const engine::PointerEventData&) {
    draggedByUser = false;
    targetPos.reset();
}

void CarScroller::OnEndDrag(const engine::PointerEventData&) {
    draggedByUser = false;
    targetPos.reset();
}

void CarScroller::Register() {
    engine::ComponentRegistry::Get()
        .Add<CarScroller>("CarScroller")
        .Field("carScroll", &CarScroller::carScroll)
        .Field("minSpeed", &CarScroller::minSpeed)
        .Field("adjustmentSpeedCoef", &CarScroller::adjustmentSpeedCoef)
        .Field("pageWidth", &CarScroller::pageWidth);
}

} // namespace drift
