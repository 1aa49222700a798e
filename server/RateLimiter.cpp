/*
 * Keeps one token bucket per key under a mutex and refills it from the time elapsed when the key
 * next calls, instead of with a timer.
 */
#include "RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace drift::server {

bool RateLimiter::Allow(const std::string& key) {
    if (m_rate <= 0) return true; // switched off
    auto now = Clock::now();
    std::lock_guard lock(m_mutex);
    if (now - m_lastPrune > std::chrono::seconds(10)) Prune(now);
    auto [it, fresh] = m_buckets.try_emplace(key, Bucket{m_burst, now});
    auto& b = it->second;
    if (!fresh) {
        double elapsed = std::chrono::duration<double>(now - b.last).count();
        // With a rate of 20 and a burst of 40, an empty bucket holds 10 tokens after half a
        // second.
        b.tokens = std::min(m_burst, b.tokens + elapsed * m_rate);
        b.last = now;
    }
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

int RateLimiter::RetryAfterSeconds() const { return m_rate <= 0 ? 0 : std::max(1, static_cast<int>(std::ceil(1.0 / m_rate))); }

void RateLimiter::Prune(Clock::time_point now) {
    m_lastPrune = now;
    // Burst 40 at rate 20 refills in 2 s; a bucket idle for longer equals the full one Allow would
    // create.
    double refill = m_burst / m_rate;
    std::erase_if(m_buckets, [&](const auto& entry) {
        return std::chrono::duration<double>(now - entry.second.last).count() > refill;
    });
}

} // namespace drift::server
