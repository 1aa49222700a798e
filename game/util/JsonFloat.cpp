/*
 * Prints the float as its shortest text and parses that as a double, falling back to plain
 * widening if printing fails.
 */
#include "game/util/JsonFloat.h"

#include "engine/core/FloatChars.h"
#include <cmath>

namespace drift {

double ShortestFloatForJson(float value) {
    if (!std::isfinite(value)) return 0.0;
    char buf[32];
    auto [end, ec] = engine::FloatToChars(buf, buf + sizeof buf, value);
    double d = value;
    if (ec == std::errc()) engine::FromChars(buf, end, d);
    return d;
}

} // namespace drift
