#pragma once
#include "engine/core/Component.h"

namespace engine {

// Sizes a child of a layout group asks for; negative means "not set".
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
};

} // namespace engine
