/*
 * Scales a bar's width by the counter's percentage after the base class has updated its own
 * display, leaving the height alone.
 */
#include "game/ui/ProgressBarAnimator.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"

namespace drift {

void ProgressBarAnimator::OnEnable() {
    auto* bar = progressBarTransform.get();
    // Captured only while unset: on a later enabling the bar may already be shortened.
    if (bar && progressBarInitSize.sqrMagnitude() < 1e-10f) progressBarInitSize = bar->size();
}

void ProgressBarAnimator::UpdateVisual() {
    BaseCounterAnimator::UpdateVisual();
    // A full width of 300 and a value of 40 give 300 * 40 * 0.01 = 120.
    if (auto* bar = progressBarTransform.get())
        bar->SetSize({progressBarInitSize.x * currentValue * 0.01f, bar->size().y});
}

void ProgressBarAnimator::Register() {
    engine::ComponentRegistry::Get()
        .Add<ProgressBarAnimator>("ProgressBarAnimator")
        .Inherit("BaseCounterAnimator")
        .Field("progressBarTransform", &ProgressBarAnimator::progressBarTransform)
        .Field("progressBarInitSize", &ProgressBarAnimator::progressBarInitSize);
}

} // namespace drift
