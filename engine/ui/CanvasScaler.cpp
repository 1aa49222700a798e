/*
 * Compares a screen size with the reference resolution to get pixels per canvas unit, keeping no
 * cached result.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/math/Mathf.h"

namespace engine {

float CanvasScaler::ScaleFor(int w, int h) const {
    // Canvas::canvasSize divides by this result, so sizes without a usable ratio give 1.
    if (w <= 0 || h <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.f;
    if (screenMatchMode == ScreenMatchMode::Expand)
        return std::min(float(w) / referenceResolution.x, float(h) / referenceResolution.y);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    if (m == 1.f) return float(h) / referenceResolution.y;
    if (m == 0.f) return float(w) / referenceResolution.x;
    // Logarithms let opposite ratios cancel: 2 and 0.5 at m = 0.5 give 1, not 1.25.
    float lw = std::log2(float(w) / referenceResolution.x), lh = std::log2(float(h) / referenceResolution.y);
    return std::exp2(lw + (lh - lw) * m);
}

float CanvasScaler::scaleFactor() const { return ScaleFor(Input::screenWidth(), Input::screenHeight()); }

} // namespace engine
