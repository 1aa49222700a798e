#pragma once
#include "engine/audio/AudioTypes.h"
#include "engine/core/Component.h"

namespace drift {

// The voice of one car: an engine loop whose pitch and loudness follow the speed, tyre squeal that
// grows with the drift angle, and the one-shots of its race (side swaps, gems, hits). It reads the
// car's active driving component, so the player's car and the bots sound alike; a bot is quieter and
// fades with its distance from the player's car.
class CarSound : public engine::Component {
public:
    enum class Impact { Obstacle, Zombie, Ball, Bot, Wall };

    float engineVolume = 0.5f;
    float squealVolume = 0.35f;
    // The speed (km/h) at which the engine reaches its top pitch.
    float topSpeedForPitch = 220;
    float idlePitch = 0.75f;
    float topPitch = 2.3f;
    float botVolume = 0.45f;
    float botHearingDistance = 70;

    // Gems picked within this many seconds of each other climb a major scale.
    static constexpr float GEM_CHAIN_SECONDS = 0.7f;

    void PlaySideSwap();
    void PlayGem();
    void PlayImpact(Impact impact);
    int gemChain() const { return m_gemChain; }
    // 1 for the player's car; a bot's share of that, by its distance (0 out of hearing).
    float loudness() const { return m_loudness; }

    // The engine pitch for a speed: idle at a standstill, rising smoothly to the top.
    float EnginePitch(float speedKmh) const;

    void Update() override;
    void OnDisable() override;

    static void Register();

private:
    void PlayEffect(const char* path, float volume, float pitch = 1);
    bool IsPlayer() const;

    engine::SoundHandle m_engine;
    engine::SoundHandle m_squeal;
    float m_lastGemTime = -100;
    int m_gemChain = -1;
    float m_loudness = 1; // 1 for the player's car, less for a bot far away
    float m_pan = 0;
    float m_coast = 0; // 0 while racing, 1 once the car has wound down after the finish
    float m_lastAngle = 0;
    float m_swing = 0; // 0 holding a drift, 1 swinging across to the other side
};

} // namespace drift
