#pragma once
#include "engine/core/Component.h"

namespace engine {

// Clips its children's drawing and pointer hits to its own rectangle (the viewport of a scroll
// view). Drawn with the GL scissor, so the clip is the screen-aligned bounds of the rectangle.
class RectMask2D : public Component {};

} // namespace engine
