#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace drift::server {

// Token buckets by key (an address, a player): `perSecond` on average, bursts up to `burst`. Keys
// that have been idle long enough to be full again are forgotten, so memory stays bounded by the
// clients of the last few seconds.
class RateLimiter {
public:
    RateLimiter(double perSecond, double burst) : m_rate(perSecond), m_burst(burst) {}

    // Takes one request's worth from `key`'s bucket; false when it is empty (answer 429).
    bool Allow(const std::string& key);
    // Seconds until `key` may try again, for Retry-After.
    int RetryAfterSeconds() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    void Prune(Clock::time_point now);

    double m_rate;
    double m_burst;
    std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
    Clock::time_point m_lastPrune{};
};

} // namespace drift::server
