#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "game/race/GameState.h"

namespace engine {
class Image;
} // namespace engine

namespace drift {

// A wreck that reads as one: on the hit that ends the ride, a white flash, a short camera shake,
// and the car tumbling behind the result screen. Drawing only: the car's body mesh turns, never its
// physics, and the shake uses its own noise, never the game's random numbers.
class WreckCue : public engine::Component {
public:
    engine::Ref<engine::Image> flash; // a full-screen image, transparent until a wreck
    float flashSeconds = 0.35f;
    float shakeSeconds = 0.5f;
    float shakeAmplitude = 0.35f; // world units at the start, fading to 0
    float tumbleSeconds = 1.6f;

    bool wrecked() const { return m_wrecked; }

    void OnEnable() override;
    void OnDisable() override;
    static void Register();

private:
    void OnGameStateChanged(GameState state);
    void Subscribe(bool subscribe);
    engine::Task Flash();
    engine::Task Shake();
    engine::Task Tumble();
    bool m_wrecked = false;
};

} // namespace drift
