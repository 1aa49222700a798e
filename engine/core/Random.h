#pragma once
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

// The one random generator of the process, seeded from --seed so runs can be replayed.
class Random {
public:
    static void Seed(unsigned seed);
    // A fresh seed drawn from the generator (to seed it again at a point a replay can start from).
    static unsigned NextSeed();
    static float Range(float minInclusive, float maxInclusive);
    static int Range(int minInclusive, int maxExclusive); // returns min when max <= min
    static float value();                                  // [0, 1]
    static Vector3 insideUnitSphere();
    static Vector3 onUnitSphere();
    static Quaternion rotation();
};

} // namespace engine
