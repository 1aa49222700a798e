#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class Text;
}

namespace drift {

// A number on screen that eases toward a new value: each frame it closes the gap by frame time ×
// animationSpeed of what is left and snaps once within bigEpsilon. The template gives the format, a
// composite pattern with {0} for the value.
class BaseCounterAnimator : public engine::Component {
public:
    float animationSpeed = 1;
    engine::Ref<engine::Text> counter;
    float targetValue = 0;
    float currentValue = 0;
    std::string format = "f0";
    float bigEpsilon = 0.2f;
    bool animationFinished = false;

    void SetCurrentValue(float newCurrent);
    void SetTargetValue(float newTarget);

    void Update() override;
    virtual void UpdateVisual();

    static void Register();
};

} // namespace drift
