#include "game/util/JsonFloat.h"

#include <charconv>
#include <cmath>

namespace drift {

double ShortestFloatForJson(float value) {
    if (!std::isfinite(value)) return 0.0;
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    double d = value;
    if (ec == std::errc()) std::from_chars(buf, end, d);
    return d;
}

} // namespace drift
