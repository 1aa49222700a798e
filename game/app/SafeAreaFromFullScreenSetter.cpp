/*
 * Fits a UI rectangle to the safe area and holds the helpers for simulated insets. On enabling,
 * UpdateSafeArea reads the safe area and screen size in pixels, converts them with the canvas
 * scale and writes the rectangle's size and position. ParseInsets and Inset are independent of any
 * component.
 */
#include "game/app/SafeAreaFromFullScreenSetter.h"

#include "engine/content/ComponentRegistry.h"
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/FloatChars.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace drift {

namespace {
// Screen pixels per unit of the rectangle's canvas: the safe area is in pixels, the offsets are
// in canvas units, and a scaled canvas (every phone that is not 1080x1920) would otherwise get the
// notch inset by the wrong amount.
float PixelsPerUnit(engine::Transform* t) {
    // The walk continues to the top and the last canvas found wins, so a nested canvas does not
    // supply the scale.
    engine::Canvas* root = nullptr;
    for (engine::Transform* p = t; p; p = p->parent())
        if (auto* c = p->gameObject()->GetComponent<engine::Canvas>()) root = c;
    float s = root ? root->scaleFactor() : 1.f;
    // The caller divides by this, so a zero or negative scale falls back to 1.
    return s > 0 ? s : 1.f;
}
} // namespace

// Returns false with `out` untouched unless there are one, two or four parts and each is wholly a
// number: "40,,10" and "40px" fail.
bool SafeAreaFromFullScreenSetter::ParseInsets(std::string_view text, Insets& out) {
    std::vector<float> values;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string_view part = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        float v = 0;
        auto [end, ec] = engine::FromChars(part.data(), part.data() + part.size(), v);
        // Written as a negated comparison so that NaN is rejected along with negative values.
        if (part.empty() || ec != std::errc() || end != part.data() + part.size() || !(v >= 0)) return false;
        values.push_back(v);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    if (values.size() == 1) out = {values[0], 0, 0, 0};
    else if (values.size() == 2) out = {values[0], values[1], 0, 0};
    else if (values.size() == 4) out = {values[0], values[1], values[2], values[3]};
    else return false;
    return true;
}

// Left and bottom are served first and the opposite edge gets what remains: with width 100, left
// 80 and right 50, right is cut to 20 and the width ends at 0.
engine::Rect SafeAreaFromFullScreenSetter::Inset(engine::Rect s, const Insets& in) {
    float left = std::min(in.left, s.width), right = std::min(in.right, s.width - left);
    float bottom = std::min(in.bottom, s.height), top = std::min(in.top, s.height - bottom);
    return {s.x + left, s.y + bottom, s.width - left - right, s.height - bottom - top};
}

engine::RectTransform* SafeAreaFromFullScreenSetter::rectTransform() {
    if (!_rectTransform) _rectTransform = gameObject()->GetComponent<engine::RectTransform>();
    return _rectTransform.get();
}

void SafeAreaFromFullScreenSetter::OnEnable() { UpdateSafeArea(); }

void SafeAreaFromFullScreenSetter::UpdateSafeArea() {
    engine::RectTransform* rt = rectTransform();
    if (!rt) return;
    engine::Rect s = SafeArea();
    float w = float(engine::Input::screenWidth()), h = float(engine::Input::screenHeight());
    float k = 1.f / PixelsPerUnit(transform());
    // Both formulas assume anchors stretched over the full screen and a centred pivot. With screen
    // height 2400, safe height 2280 at y 0 and a scale of 1.25, size.y is -96 and the position
    // -48: the top edge drops by 96 units and the bottom stays.
    engine::Vector2 size{(s.width - w) * k, (s.height - h) * k};
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition({size.x * 0.5f + s.x * k, size.y * 0.5f + s.y * k});
}

void SafeAreaFromFullScreenSetter::Register() {
    engine::ComponentRegistry::Get().Add<SafeAreaFromFullScreenSetter>("SafeAreaFromFullScreenSetter");
}

} // namespace drift
