#pragma once
#include <cstdint>
#include <vector>

#include "engine/ui/UITypes.h"

namespace engine {

// A signed distance field of one procedural shape in a square cell of `cell` texels, top row
// first: 255 deep inside, 128 on the edge, 0 at `spread` texels outside. The shape fills the
// cell minus a `spread` margin on each side, keeping its own aspect, centred.
std::vector<uint8_t> BuildShapeSdf(ImageShape shape, int cell, int spread);

} // namespace engine
