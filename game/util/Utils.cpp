/*
 * Implements the running mean as a ring buffer whose oldest slot is overwritten next.
 */
#include "game/util/Utils.h"

#include <algorithm>
#include <numeric>

namespace drift {

Utils::Average::Average(int size) : m_values(static_cast<std::size_t>(std::max(size, 1)), 0.f) {}

float Utils::Average::AddValue(float newValue) {
    m_values[static_cast<std::size_t>(m_current)] = newValue;
    m_current = (m_current + 1) % static_cast<int>(m_values.size());
    // Summing afresh keeps rounding errors from building up. With four slots, a first value of 8
    // gives 2.
    m_average = std::accumulate(m_values.begin(), m_values.end(), 0.f) / static_cast<float>(m_values.size());
    return m_average;
}

} // namespace drift
