#pragma once
#include <algorithm>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Error.h"
#include "engine/core/Random.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
class Transform;
}

namespace drift {

// Small shared chores of the game: random picks, place texts, value easing. Random numbers come from
// the engine's one generator, so a seeded run picks the same.
class UtilsCommon {
public:
    // A uniformly random element; T{} for an empty list.
    template <typename T>
    static T GetRandom(const std::vector<T>& list) {
        if (list.empty()) return T{};
        return list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    }

    // A random element with chances proportional to weightGetter(element), never one of `excluded`;
    // T{} for an empty list or when everything is excluded. An element of weight 0 comes out only when
    // the draw lands exactly on the running sum at it, and ties go to the earlier element.
    template <typename T, typename WeightGetter>
    static T GetRandom(const std::vector<T>& list, WeightGetter&& weightGetter,
                       std::type_identity_t<std::span<const T>> excluded = {}) {
        if (list.empty()) return T{};
        auto isExcluded = [&](const T& x) { return std::find(excluded.begin(), excluded.end(), x) != excluded.end(); };
        float sum = 0;
        for (const T& x : list)
            if (!isExcluded(x)) sum += static_cast<float>(weightGetter(x));
        float r = engine::Random::Range(0.f, sum);
        float running = 0;
        for (const T& x : list) {
            if (isExcluded(x)) continue;
            running += static_cast<float>(weightGetter(x));
            if (r <= running) return x;
        }
        return T{};
    }

    // True when a random whole number from 0 to 99 is below probability: 0 never, 100 always.
    static bool TryProbabilityPercent(float probability);

    // "1st", "2nd", "3rd", then "{n}th" for every other number (11th, 21th, 0th).
    static std::string GetPlaceString(int place);

    static bool IsAproxEqual(float thisFloat, float second, float epsilon);

    // Moves currentValue towards targetValue by |deltaTime * speed|, landing on the target when closer;
    // the sign of speed does not matter.
    static float MoveTo(float currentValue, float targetValue, float deltaTime, float speed);

    static bool IsAdvertismentReady() { return false; }

    // Calls `action` if it is set; whatever it throws is logged with its stack and goes no further.
    template <typename F> static void SafeCall(const F& action) {
        if (action) engine::GuardedCall(action);
    }
    template <typename F, typename P> static void SafeCall(const F& action, const P& param) {
        if (action) engine::GuardedCall([&] { action(param); });
    }

    // sin(game time * xScale + phase) * yScale + zeroShift
    static float GetSinusoidByTime(float zeroShift, float yScale, float xScale, float phase);

    // Destroys every direct child, last first.
    static void DestroyChilds(engine::GameObject* go);
    // The first active descendant (the object itself excluded) named exactly childName, or null.
    static engine::GameObject* FindChild(engine::GameObject* gameObject, const std::string& childName);
    static void SetLayerForGO(engine::GameObject* gameObject, int layer, bool includeInactive);
    // A new copy of the template at prefabName; placed under parent keeping its world placement.
    static engine::GameObject* LoadAndSpawnGOPrefab(const std::string& prefabName, engine::Vector3 position,
                                                    engine::Quaternion rotation, engine::Transform* parent = nullptr);
};

} // namespace drift
