#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace engine {

// Scales a root canvas with the screen. With matchWidthOrHeight = 1 (the default) the scale is
// screen height / reference height, so a 1080x1920 layout fills any portrait screen's height.
// Expand instead keeps the whole reference rectangle on screen whatever the shape: it matches
// whichever side is shorter for the reference, and the canvas grows along the other one (taller on
// 20:9 phones, wider on tablets), so anchored edges spread out and nothing is cut.
class CanvasScaler : public Component {
public:
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand };
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    Vector2 referenceResolution{1080, 1920};
    // 0 matches the width, 1 the height, in between blends them logarithmically.
    float matchWidthOrHeight = 1.f;

    float ScaleFor(int screenWidth, int screenHeight) const;
    // For the current screen.
    float scaleFactor() const;
};

} // namespace engine
