#pragma once
#include "engine/ui/LayoutGroup.h"

namespace engine {

// Children top to bottom (lists: the log console rows, settings).
class VerticalLayoutGroup : public LayoutGroup {
public:
    VerticalLayoutGroup() : LayoutGroup(1) {}
};

} // namespace engine
