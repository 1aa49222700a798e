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
    static void SetSimulatedInsets(Insets insets);
    static Insets simulatedInsets();
    // "TOP", "TOP,BOTTOM" or "TOP,BOTTOM,LEFT,RIGHT" in pixels, each a non-negative number.
    static bool ParseInsets(std::string_view text, Insets& out);
    // The platform's safe area in screen pixels less the simulated insets.
    static engine::Rect SafeArea();

    engine::RectTransform* rectTransform();

    void OnEnable() override;
    void UpdateSafeArea();

    static void Register();

private:
    engine::Ref<engine::RectTransform> _rectTransform;
};

} // namespace drift
