/*
 * Keeps a pool of short-lived particles: each step adds those owed by the emission rate, ages and
 * moves the living ones and drops the expired. All Emit overloads end in Spawn, which enforces
 * budget(). The bounds are cached, so code that adds, moves or removes particles must clear
 * m_boundsValid.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/QualitySettings.h"

namespace engine {

void ParticleSystem::Awake() {
    m_rng.seed(unsigned(instanceId()) * 2654435761u + 1u);
    if (playOnAwake) m_playing = true;
}

// A negative maxParticles counts as 0, which Simulate needs because it casts the result to size_t
// for resize.
int ParticleSystem::budget() const { return std::max(0, std::min(maxParticles, QualitySettings::particleBudget())); }

void ParticleSystem::Spawn(const Particle& p) {
    int cap = budget();
    if (cap <= 0) return;
    m_boundsValid = false;
    if (int(m_particles.size()) < cap) {
        m_particles.push_back(p);
        return;
    }
    // Full: the newest puff matters more than the one about to vanish.
    auto victim = std::min_element(m_particles.begin(), m_particles.end(), [](const Particle& a, const Particle& b) {
        // Compares life left, not age: a puff aged 3 of 5 seconds outlasts a new one that lives 1
        // second.
        return a.lifetime - a.age < b.lifetime - b.age;
    });
    *victim = p;
}

void ParticleSystem::Emit(const EmitParams& e, int count) {
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.position = e.position ? *e.position : transform()->position();
        p.velocity = e.velocity ? *e.velocity : Vector3{};
        // The floor keeps the lifetime above zero, since CurrentSize and CurrentColor divide by
        // it.
        p.lifetime = std::max(e.startLifetime ? *e.startLifetime : startLifetime, 1e-3f);
        p.size = e.startSize ? *e.startSize : startSize;
        p.color = e.startColor ? *e.startColor : startColor;
        Spawn(p);
    }
}

void ParticleSystem::Emit(Vector3 position, std::optional<Vector3> velocity, std::optional<float> lifetime,
                          std::optional<float> size, std::optional<Color> color) {
    EmitParams e;
    e.position = position;
    e.velocity = velocity;
    e.startLifetime = lifetime;
    e.startSize = size;
    e.startColor = color;
    Emit(e, 1);
}

void ParticleSystem::Emit(int count) {
    std::uniform_real_distribution<float> u(-1.f, 1.f);
    auto inSphere = [&] {
        // Draws points in the cube and rejects those outside the unit sphere, which spreads them
        // evenly through its volume.
        for (;;) {
            Vector3 v{u(m_rng), u(m_rng), u(m_rng)};
            if (v.sqrMagnitude() <= 1) return v;
        }
    };
    for (int i = 0; i < count; ++i) {
        EmitParams e;
        e.position = transform()->position() + inSphere() * shapeRadius;
        e.velocity = inSphere().normalized() * startSpeed;
        Emit(e, 1);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (m_playing && emissionRate > 0 && dt > 0) {
        // The fraction carries over: at rate 24 and dt 1/16 the debt is 1.5, so one particle
        // appears now and two on the next step.
        m_emitDebt += emissionRate * dt;
        int n = int(m_emitDebt);
        m_emitDebt -= float(n);
        if (n > 0) Emit(n);
    }
    // A zero step moves nothing and can keep the cached bounds, but it must still go on when the
    // budget has shrunk.
    if (dt <= 0 && int(m_particles.size()) <= budget()) return;
    m_boundsValid = false;
    Vector3 gravity{0, -9.81f * gravityModifier, 0};
    // Clamped so that a long step stops a particle instead of reversing it: drag 4 over 0.5 s
    // would give -1.
    float keep = drag > 0 ? std::max(0.f, 1.f - drag * dt) : 1.f;
    for (Particle& p : m_particles) {
        p.age += dt;
        p.velocity = (p.velocity + gravity * dt) * keep;
        p.position += p.velocity * dt;
    }
    std::erase_if(m_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    // The budget may have shrunk (quality changed): keep the youngest.
    int cap = budget();
    if (int(m_particles.size()) > cap) {
        std::sort(m_particles.begin(), m_particles.end(),
                  [](const Particle& a, const Particle& b) { return a.lifetime - a.age > b.lifetime - b.age; });
        m_particles.resize(size_t(cap));
    }
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

float ParticleSystem::CurrentSize(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    return p.size * (1.f + (endSizeMultiplier - 1.f) * t);
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    float t = std::clamp(p.age / p.lifetime, 0.f, 1.f);
    Color c = p.color;
    c.a *= 1.f - t;
    return c;
}

Bounds ParticleSystem::bounds() const {
    if (m_particles.empty()) return {transform()->position(), {}};
    // endSizeMultiplier is a public field that can change without a notice, so the cache remembers
    // the value it was built with.
    if (m_boundsValid && m_boundsSizeMultiplier == endSizeMultiplier) return m_bounds;
    Bounds b{m_particles.front().position, {}};
    float maxSize = 0;
    for (const Particle& p : m_particles) {
        b.Encapsulate(p.position);
        maxSize = std::max(maxSize, CurrentSize(p));
    }
    // The loop covers centres only, so half the largest current size is added on each axis.
    b.extents += Vector3::one() * (maxSize * 0.5f);
    m_bounds = b;
    m_boundsSizeMultiplier = endSizeMultiplier;
    m_boundsValid = true;
    return b;
}

} // namespace engine
