#pragma once
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class ScrollRect;
class Scrollbar;
} // namespace engine

namespace drift {

// Sits on the shop's scroll view: while the finger is down the view follows it, after release it
// coasts on the view's inertia, and once it is slow enough it glides to the nearest car. Starts the
// showroom row when the screen opens.
class CarScroller : public engine::Component,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IDragHandler {
public:
    engine::Ref<engine::ScrollRect> carScroll;
    float minSpeed = 0.3f;   // scroll-bar units per second below which the snap starts
    int stepsCount = 1;      // snap positions, one per car
    float adjustmentSpeedCoef = 8;
    // Scroll distance per car in canvas units; the content is sized from it once the cars are known,
    // so a swipe of one page moves one car.
    float pageWidth = 720;
    std::optional<float> targetPos = 0.f;
    float lastHorizontalPos = 0;
    bool draggedByUser = false;
    bool targetIsReached = false;

    void Start() override;
    void Update() override;

    void OnPointerDown(const engine::PointerEventData& e) override;
    void OnPointerUp(const engine::PointerEventData& e) override;
    void OnBeginDrag(const engine::PointerEventData& e) override;
    void OnDrag(const engine::PointerEventData&) override {}
    void OnEndDrag(const engine::PointerEventData& e) override;

    void UpdateTargetPoint();
    // Glides to snap position index (clamped), as if the player had swiped there.
    void GlideTo(int index);
    // Sizes the scroll content for stepsCount cars of pageWidth each.
    void FitContent();
    // The snap position nearest to value for stepsCount positions (0 with fewer than two).
    static float NearestSnap(float value, int stepsCount);

    static void Register();

private:
    engine::Scrollbar* Bar() const;
    // The finger is on the view or on its scroll bar.
    bool Held() const;
};

} // namespace drift
