#pragma once
#include "engine/ui/LayoutGroup.h"

namespace engine {

// Children left to right (a row of cards in a horizontal scroll view).
class HorizontalLayoutGroup : public LayoutGroup {
public:
    HorizontalLayoutGroup() : LayoutGroup(0) {}
};

} // namespace engine
