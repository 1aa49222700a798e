#pragma once
#include "engine/ui/Graphic.h"
#include "engine/ui/UITypes.h"

namespace engine {

// A coloured procedural shape filling the rectangle, with anti-aliased edges and an optional
// outline drawn inside the edge. Non-rectangular shapes stretch with the rectangle unless
// preserveAspect keeps them square and centred.
class Image : public Graphic {
public:
    ImageShape shape = ImageShape::Rectangle;
    float cornerRadius = 16;  // RoundedRectangle, in the object's units
    float outlineWidth = 0;   // in the object's units
    Color outlineColor = Color::black();
    bool preserveAspect = false;

    void Populate(UIDrawContext& ctx) override;
};

} // namespace engine
