/*
 * Translates between layer numbers and names through one table, whose order must match the layer
 * constants because a name's position is its number.
 */
#include "engine/core/Layers.h"

namespace engine::Layers {

namespace {
constexpr const char* kNames[Count] = {"Default", "Player", "Bot", "BotWithoutCollisions",
                                       "PlayerNonCollide", "Road", "UI"};
}

int NameToLayer(std::string_view name) {
    for (int i = 0; i < Count; ++i)
        if (name == kNames[i]) return i;
    return -1;
}

const char* LayerToName(int layer) { return layer >= 0 && layer < Count ? kNames[layer] : ""; }

} // namespace engine::Layers
