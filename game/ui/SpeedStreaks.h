#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/framework/DependencyInjector.h"

namespace engine {
class Image;
class RectTransform;
} // namespace engine

namespace drift {

class GDManager;

// Speed felt near the top speed: faint streaks rushing down the screen's edges, stronger the closer
// the car is to its top speed. Off in low quality. Drawing only: its own random numbers, never the
// game's.
class SpeedStreaks : public engine::Component, public DI::Injectable {
public:
    DI::Dependency<GDManager> gdManager;

    engine::Ref<engine::Image> streakPrefab; // copied `count` times beside itself
    int count = 10;
    float fromSpeedPart = 0.82f; // of the car's top speed: streaks start to show
    float fullSpeedPart = 0.97f; // and are at their strongest
    float rushSpeed = 2600;      // screen units a second

    // 0 below `fromSpeedPart` of the top speed, 1 from `fullSpeedPart`.
    static float Intensity(float speed, float maxSpeed, float fromPart, float fullPart);

    void OnEnable() override;
    void Update() override;
    static void Register();
    DI_DECLARE_DEPENDENCIES();

private:
    bool LowQuality() const;
    struct Streak {
        engine::Ref<engine::Image> image;
        float baseAlpha = 0;
    };
    float Next01();
    void Respawn(Streak& s, engine::RectTransform* area, bool anywhere);
    std::vector<Streak> m_streaks;
    uint32_t m_seed = 12345;
};

} // namespace drift
