#pragma once
// Small value types shared by the UI widgets.
#include <cstdint>

namespace engine {

// Where text or children sit inside a rectangle.
enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// 0 left / upper, 0.5 centre / middle, 1 right / lower.
inline float AnchorX(TextAnchor a) { return float(int(a) % 3) * 0.5f; }
inline float AnchorYFromTop(TextAnchor a) { return float(int(a) / 3) * 0.5f; }

// The procedural shapes an Image can draw; all have anti-aliased edges.
enum class ImageShape : uint8_t { Rectangle, RoundedRectangle, Circle, Star, Heart, Gem, Crown, Arrow, Triangle };

// Which way a slider or scroll bar grows.
enum class UIDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

inline bool IsHorizontal(UIDirection d) { return d == UIDirection::LeftToRight || d == UIDirection::RightToLeft; }
inline bool IsReversed(UIDirection d) { return d == UIDirection::RightToLeft || d == UIDirection::TopToBottom; }

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool operator==(const RectOffset&) const = default;
};

} // namespace engine
