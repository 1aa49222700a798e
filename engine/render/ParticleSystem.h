#pragma once
#include <optional>
#include <random>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"

namespace engine {

// Camera-facing puffs in world space that grow and fade out over their life (tyre smoke). Fed
// one particle at a time by Emit, or emitting by itself at `emissionRate` while playing. At most
// budget() particles live at once: a new one then replaces the one closest to its end.
class ParticleSystem : public Renderer {
public:
    struct Particle {
        Vector3 position, velocity;
        float age = 0, lifetime = 1, size = 1;
        Color color;
    };
    // Unset values come from the system's start values.
    struct EmitParams {
        std::optional<Vector3> position, velocity;
        std::optional<float> startLifetime, startSize;
        std::optional<Color> startColor;
    };

    int maxParticles = 1000;
    float startLifetime = 1;
    float startSize = 1;
    float endSizeMultiplier = 2; // size at the end of life, relative to the start
    Color startColor = Color::white();
    float startSpeed = 0;      // self-emitted particles: speed in a random direction
    float shapeRadius = 0;     // self-emitted particles: start inside this sphere
    float gravityModifier = 0; // times -9.81 on y
    float drag = 0;            // fraction of velocity lost per second
    float emissionRate = 0;    // particles per second while playing
    bool playOnAwake = true;

    void Emit(const EmitParams& params, int count = 1);
    void Emit(Vector3 position, std::optional<Vector3> velocity = {}, std::optional<float> lifetime = {},
              std::optional<float> size = {}, std::optional<Color> color = {});
    // Self-emitted particles at the object's position.
    void Emit(int count);

    void Play() { m_playing = true; }
    // Stops emitting; living particles play out.
    void Stop() { m_playing = false; }
    void Clear() {
        m_particles.clear();
        m_boundsValid = false;
    }
    bool isPlaying() const { return m_playing; }

    int particleCount() const { return int(m_particles.size()); }
    const std::vector<Particle>& particles() const { return m_particles; }
    // maxParticles, capped by the quality preset's particle budget.
    int budget() const;
    // Size and colour of a particle now (growth and fade applied).
    float CurrentSize(const Particle& p) const;
    Color CurrentColor(const Particle& p) const;

    // Advances the particles by dt seconds (Update does this with the frame time).
    void Simulate(float dt);

    Bounds bounds() const override;
    void Awake() override;
    void Update() override;

private:
    void Spawn(const Particle& p);

    std::vector<Particle> m_particles;
    // The particles' bounds until they next move, appear or go (each camera asks every frame).
    mutable Bounds m_bounds;
    mutable float m_boundsSizeMultiplier = 0;
    mutable bool m_boundsValid = false;
    bool m_playing = false;
    float m_emitDebt = 0;
    // Its own generator: smoke must not shift the game's random sequence.
    std::minstd_rand m_rng{12345u};
};

} // namespace engine
