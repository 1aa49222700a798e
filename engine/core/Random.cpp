#include "engine/core/Random.h"

#include <cmath>
#include <random>

namespace engine {

namespace {
std::mt19937& Gen() {
    static std::mt19937 gen(5489u);
    return gen;
}
} // namespace

void Random::Seed(unsigned seed) { Gen().seed(seed); }

float Random::value() { return std::uniform_real_distribution<float>(0.f, std::nextafter(1.f, 2.f))(Gen()); }

float Random::Range(float a, float b) {
    if (b < a) std::swap(a, b);
    return a + (b - a) * value();
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Gen());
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
