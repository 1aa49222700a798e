#pragma once
#include "engine/math/Vector2.h"
#include "game/ui/BaseCounterAnimator.h"

namespace engine {
class RectTransform;
}

namespace drift {

// A counter whose value is a percentage and which also sets a bar's width to that share of its full
// width (the width the bar had when first enabled, unless the template gives it).
class ProgressBarAnimator : public BaseCounterAnimator {
public:
    engine::Ref<engine::RectTransform> progressBarTransform;
    engine::Vector2 progressBarInitSize{};

    void OnEnable() override;
    void UpdateVisual() override;

    static void Register();
};

} // namespace drift
