/*
 * Computes one sine value per frame from the tuning fields and writes it as a uniform local scale,
 * replacing whatever scale the object had.
 */
#include "game/app/ScaleAnimation.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "game/util/UtilsCommon.h"

namespace drift {

// The range spans one full period, so any point of the pulse can come first. A phase set in the
// template is overwritten when randomPhase is on.
void ScaleAnimation::Start() {
    // Copies side by side do not pulse in step.
    if (randomPhase) phase = engine::Random::Range(-3.1415927f, 3.1415927f);
}

void ScaleAnimation::Update() {
    float s = UtilsCommon::GetSinusoidByTime(1, magnitude, timeScale, phase);
    scale = {s, s, s};
    transform()->setLocalScale(scale);
}

void ScaleAnimation::Register() {
    engine::ComponentRegistry::Get()
        .Add<ScaleAnimation>("ScaleAnimation")
        .Field("timeScale", &ScaleAnimation::timeScale)
        .Field("magnitude", &ScaleAnimation::magnitude)
        .Field("phase", &ScaleAnimation::phase)
        .Field("randomPhase", &ScaleAnimation::randomPhase)
        .Field("scale", &ScaleAnimation::scale);
}

} // namespace drift
