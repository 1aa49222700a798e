#pragma once
#include <vector>

namespace drift {

// Unit conversions for speeds and rotations, and a running mean over a fixed window.
class Utils {
public:
    // 60 / 2pi: radians per second times this gives revolutions per minute.
    static constexpr float RadPerSecToRpmRatio = 9.549296f;
    static constexpr float RpmToRadPerSecRatio = 1.f / RadPerSecToRpmRatio;

    static float KmPerHToMperSec(float speedInKmPerH) { return speedInKmPerH * 0.2777778f; }

    // Mean of the last `size` values; slots not written yet count as 0, so the mean ramps up.
    class Average {
    public:
        // A window below one slot is taken as one, so AddValue always has a slot to write.
        explicit Average(int size);

        float AddValue(float newValue);
        float average() const { return m_average; }

    private:
        std::vector<float> m_values;
        int m_current = 0;
        float m_average = 0;
    };
};

} // namespace drift
