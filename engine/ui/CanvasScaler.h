#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace engine {

// Scales a root canvas with the screen. With matchWidthOrHeight = 1 (the default) the scale is
// screen height / reference height, so a 1080x1920 layout fills any portrait screen's height.
class CanvasScaler : public Component {
public:
    Vector2 referenceResolution{1080, 1920};
    // 0 matches the width, 1 the height, in between blends them logarithmically.
    float matchWidthOrHeight = 1.f;

    float ScaleFor(int screenWidth, int screenHeight) const;
    // For the current screen.
    float scaleFactor() const;
};

} // namespace engine
