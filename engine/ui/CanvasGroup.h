#pragma once
#include "engine/core/Component.h"

namespace engine {

// Fades a whole subtree and switches its input off without touching each widget.
class CanvasGroup : public Component {
public:
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
};

} // namespace engine
