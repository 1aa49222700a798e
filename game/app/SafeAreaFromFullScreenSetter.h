#pragma once
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"

namespace engine {
class RectTransform;
}

namespace drift {

// Shrinks a full-screen UI rectangle to the part of the screen that notches and rounded corners
// leave free. Computed once per enabling: it does not follow later orientation changes.
class SafeAreaFromFullScreenSetter : public engine::Component {
public:
    // Pixels cut off each edge of the platform's safe area, to try layouts against a notch on a
    // desktop whose safe area is the whole window (--safe-area).
    struct Insets {
        float top = 0, bottom = 0, left = 0, right = 0;
        bool operator==(const Insets&) const = default;
    };
    // "TOP", "TOP,BOTTOM" or "TOP,BOTTOM,LEFT,RIGHT" in pixels, each a non-negative number.
    static bool ParseInsets(std::string_view text, Insets& out);
    // `area` less the insets, never negative: what start-up gives the platform as its safe area.
    static engine::Rect Inset(engine::Rect area, const Insets& in);
    // The platform's safe area in screen pixels.
    static engine::Rect SafeArea() { return engine::Input::safeArea(); }

    engine::RectTransform* rectTransform();

    void OnEnable() override;
    void UpdateSafeArea();

    static void Register();

private:
    engine::Ref<engine::RectTransform> _rectTransform;
};

} // namespace drift
