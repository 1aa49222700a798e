/*
 * Keeps a shown number and a target apart and moves the first toward the second each frame. One
 * setter jumps straight to a value, the other starts the easing, and animationFinished tells
 * Update when redrawing can stop.
 */
#include "game/ui/BaseCounterAnimator.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Text.h"
#include "game/util/Format.h"

#include <cmath>

namespace drift {

void BaseCounterAnimator::SetCurrentValue(float newCurrent) {
    currentValue = targetValue = newCurrent;
    animationFinished = true;
    UpdateVisual();
}

void BaseCounterAnimator::SetTargetValue(float newTarget) {
    targetValue = newTarget;
    // Also needed for a target nearer than bigEpsilon: the next Update then snaps to it and
    // redraws instead of returning early.
    animationFinished = false;
}

void BaseCounterAnimator::Update() {
    if (!counter) return;
    if (std::fabs(currentValue - targetValue) < bigEpsilon) {
        if (animationFinished) return;
        currentValue = targetValue;
        UpdateVisual();
        animationFinished = true;
        return;
    }
    // The step shrinks with the gap: at speed 1 and 0.1 s frames, 0 heading for 100 becomes 10,
    // then 19.
    currentValue = engine::Mathf::Lerp(currentValue, targetValue, engine::Time::deltaTime() * animationSpeed);
    UpdateVisual();
    animationFinished = false;
}

void BaseCounterAnimator::UpdateVisual() {
    engine::Text* text = counter.get();
    if (!text) return;
    try {
        text->SetText(Format(format, currentValue));
    } catch (const FormatError& e) {
        engine::Log::Error(std::string("Counter format \"") + format + "\": " + e.what());
        // A constant pattern, so a bad template format still shows the number, without decimals.
        text->SetText(Format("{0:f0}", currentValue));
    }
}

void BaseCounterAnimator::Register() {
    engine::ComponentRegistry::Get()
        .Add<BaseCounterAnimator>("BaseCounterAnimator")
        .Field("animationSpeed", &BaseCounterAnimator::animationSpeed)
        .Field("counter", &BaseCounterAnimator::counter)
        .Field("format", &BaseCounterAnimator::format)
        .Field("bigEpsilon", &BaseCounterAnimator::bigEpsilon);
}

} // namespace drift
