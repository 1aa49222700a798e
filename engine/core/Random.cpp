#include "engine/core/Random.h"

#include <cmath>
#include <cstdint>
#include <random>

namespace engine {

namespace {
std::mt19937& Gen() {
    static std::mt19937 gen(5489u);
    return gen;
}

// The standard distributions differ between standard libraries, so a seed would play another road in
// the browser build. These turn the generator's 32-bit words into numbers the way the desktop's
// library does (bit for bit), on every library.
std::uint32_t NextWord() { return static_cast<std::uint32_t>(Gen()()); }

// In [0, 1): one word over 2^32, kept below 1 when the division rounds up.
float Canonical() {
    float r = static_cast<float>(NextWord()) / 4294967296.f;
    return r >= 1.f ? std::nextafter(1.f, 0.f) : r;
}

// [a, b], unbiased: the multiply-and-reject method on one word at a time.
int UniformInt(int a, int b) {
    std::uint32_t range = static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a);
    if (range == UINT32_MAX) return static_cast<int>(static_cast<std::uint32_t>(a) + NextWord());
    std::uint32_t count = range + 1;
    std::uint64_t product = std::uint64_t(NextWord()) * count;
    auto low = static_cast<std::uint32_t>(product);
    if (low < count) {
        std::uint32_t threshold = (0u - count) % count;
        while (low < threshold) {
            product = std::uint64_t(NextWord()) * count;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(product >> 32));
}
} // namespace

void Random::Seed(unsigned seed) { Gen().seed(seed); }

unsigned Random::NextSeed() { return NextWord(); }

float Random::value() {
    const float top = std::nextafter(1.f, 2.f);
    return Canonical() * (top - 0.f) + 0.f;
}

float Random::Range(float a, float b) {
    if (b < a) std::swap(a, b);
    return a + (b - a) * value();
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return UniformInt(minInclusive, maxExclusive - 1);
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 v{Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f)};
        float m = v.sqrMagnitude();
        if (m > 1e-4f && m <= 1.f) return v / std::sqrt(m);
    }
}

Vector3 Random::insideUnitSphere() { return onUnitSphere() * std::cbrt(value()); }

Quaternion Random::rotation() {
    float u1 = value(), u2 = value() * 6.2831853f, u3 = value() * 6.2831853f;
    float a = std::sqrt(1 - u1), b = std::sqrt(u1);
    return Quaternion{a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3)}.normalized();
}

} // namespace engine
