#pragma once

namespace drift {

// The double whose shortest text is the float's shortest text, so a record stores 0.8f as 0.8 and not
// as 0.800000011920929. JSON has no NaN or infinity: those are stored as 0.
double ShortestFloatForJson(float value);

} // namespace drift
