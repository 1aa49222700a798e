#pragma once
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class GameObject;
class ParticleSystem;
class SkidMarks;
} // namespace engine

namespace drift {

// Tyre smoke and skid marks of one car. Template fields (car templates set these):
//   "smokePoints": ["@Wheels/RL", ...]  wheel contact points (Ref<GameObject> list)
//   "useSmokeVelocity": bool, "smokeVelocityCoef": float
//   "maxDistanceToSpawnSmoke" (0.3), "minIdleSmokeLifetime" (0.3), "maxIdleSmokeLifetime" (0.35),
//   "skidWidth" (0.2), "smokeIsEnabled", "skidsIsEnabled" (false; the car components switch them)
// The speed, the pressing state and whether a race runs come from the first enabled
// ICarDriveSource on the same object (the Car, else the CarBot); with none the speed is 0.
// A headless run, which never draws, makes neither.
class SmokeController : public engine::Component {
public:
    static void Register();
    static constexpr const char* SKIDMARKS_PREFAB_NAME = "ResAB/FX/Skidmarks";
    static constexpr const char* SMOKE_PREFAB_NAME = "ResAB/FX/TireSmoke_asphalt_new";

    std::vector<engine::Ref<engine::GameObject>> smokePoints;
    bool useSmokeVelocity = false;
    float smokeVelocityCoef = 0;
    float maxDistanceToSpawnSmoke = 0.3f;
    float minIdleSmokeLifetime = 0.3f;
    float maxIdleSmokeLifetime = 0.35f;
    float skidWidth = 0.2f;
    bool smokeIsEnabled = false;
    bool skidsIsEnabled = false;

    engine::Ref<engine::ParticleSystem> smoke;
    std::unordered_map<const engine::GameObject*, engine::Vector3> lastEmitPoints;
    std::unordered_map<const engine::GameObject*, engine::Ref<engine::SkidMarks>> skidmarksByWheel;
    long lastEmitFrame = 0;

    // km/h of the active driving component, 0 without one.
    float GetCurrentSpeed() const;

    void Start() override;
    void Update() override;

private:
    void UpdateSmoke(float speed, bool gettingInput);
    void UpdateSkids(float speed);

    // Its own generator: smoke must not shift the game's random sequence.
    std::minstd_rand m_rng{20261u};
    std::vector<engine::Vector3> m_emitAt; // this frame's puff positions of one wheel, kept for its memory
};

} // namespace drift
