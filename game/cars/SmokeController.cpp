/*
 * Throws tyre smoke and lays skid marks at a car's wheel points. Start spawns one smoke system
 * shared by the wheels and one skid-mark object per wheel; Update then reads the drive state once
 * per frame and hands its speed to UpdateSmoke and UpdateSkids. Both steps rely on memory from the
 * previous frame: the last puff position of each wheel with the frame it was made in, and the
 * index of the last mark in each strip. If an effect could not be loaded, its step finds nothing
 * to draw with and skips.
 */
#include "game/cars/SmokeController.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/platform/Application.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkidMarks.h"
#include "game/cars/CarDriveState.h"
#include "game/services/ResHelper.h"

namespace drift {

using engine::Vector3;

namespace {

// Effect instances are world-space renderers parked out of sight below the origin.
const Vector3 PARKING{0, -100, 0};

} // namespace

float SmokeController::GetCurrentSpeed() const {
    const ICarDriveSource* source = FindActiveDriveSource(gameObject());
    return source ? source->GetDriveState().currentSpeed : 0.f;
}

void SmokeController::Start() {
    if (auto skidTemplate = ResHelper::Load<engine::Template>(SKIDMARKS_PREFAB_NAME)) {
        for (auto& point : smokePoints) {
            if (!point) continue;
            engine::GameObject* instance = skidTemplate->Instantiate(PARKING, engine::Quaternion::identity());
            // Keyed by the raw wheel pointer, which UpdateSkids uses to find the strip again; a
            // wheel without an entry gets no marks.
            skidmarksByWheel[point.get()] = instance->GetComponent<engine::SkidMarks>();
        }
    } else {
        engine::Log::Warning(std::string("SmokeController: no skid marks at ") + SKIDMARKS_PREFAB_NAME);
    }
    if (auto smokeTemplate = ResHelper::Load<engine::Template>(SMOKE_PREFAB_NAME)) {
        engine::GameObject* instance = smokeTemplate->Instantiate(PARKING, engine::Quaternion::identity());
        smoke = instance->GetComponent<engine::ParticleSystem>();
        // Puffs are thrown by hand through Emit in UpdateSmoke.
        if (smoke) smoke->Stop();
    } else {
        engine::Log::Warning(std::string("SmokeController: no smoke at ") + SMOKE_PREFAB_NAME);
    }
}

void SmokeController::Update() {
    // Smoke and skid marks are only looked at; a headless run never draws them.
    if (engine::Application::Get().isHeadless()) return Component::Update(); // never needed again
    const ICarDriveSource* source = FindActiveDriveSource(gameObject());
    CarDriveState state = source ? source->GetDriveState() : CarDriveState{};
    // Zero lies below both speed thresholds, so without a source no smoke is thrown, whatever
    // speed a default CarDriveState holds.
    if (!source) state.currentSpeed = 0;
    UpdateSmoke(state.currentSpeed, state.isGettingInput);
    if (state.raceControllerExists && skidsIsEnabled) UpdateSkids(state.currentSpeed);
}

void SmokeController::UpdateSmoke(float speed, bool gettingInput) {
    engine::ParticleSystem* effect = smoke.get();
    // Written as !(speed > 60) so that a NaN speed is turned away too. Returning here leaves
    // lastEmitFrame untouched, which marks the pause in the trail.
    if (!smokeIsEnabled || !(speed > 60.f) || !effect) return;
    long frame = engine::Time::frameCount();
    // Gaps are filled only between consecutive frames; after a pause the old position is stale,
    // and filling would draw smoke across the whole way driven since.
    bool emittedLastFrame = frame == lastEmitFrame + 1;
    std::vector<Vector3>& emitAt = m_emitAt;
    for (auto& pointRef : smokePoints) {
        engine::GameObject* point = pointRef.get();
        if (!point) continue;
        Vector3 position = point->transform()->position();
        emitAt.assign(1, position);
        auto last = lastEmitPoints.find(point);
        if (emittedLastFrame && last != lastEmitPoints.end() && maxDistanceToSpawnSmoke > 0) {
            Vector3 back = last->second - position;
            float d = back.magnitude();
            if (d > maxDistanceToSpawnSmoke) {
                // Fill the gap back toward the last puff so fast wheels leave a continuous trail.
                Vector3 step = back.normalized() * maxDistanceToSpawnSmoke;
                // With a spacing of 0.3 and a wheel that moved 1.0, n is 3: puffs at 0.3, 0.6 and
                // 0.9 behind the wheel join the one at the wheel itself.
                int n = int(std::floor(d / maxDistanceToSpawnSmoke));
                for (int i = 1; i <= n; ++i) emitAt.push_back(position + step * float(i));
            }
        }
        for (const Vector3& at : emitAt) {
            std::optional<Vector3> velocity;
            if (useSmokeVelocity) velocity = transform()->forward() * speed * smokeVelocityCoef;
            std::optional<float> lifetime;
            if (!gettingInput) {
                // uniform_real_distribution needs its lower bound first, so limits entered the
                // wrong way round are swapped.
                float lo = std::min(minIdleSmokeLifetime, maxIdleSmokeLifetime);
                float hi = std::max(minIdleSmokeLifetime, maxIdleSmokeLifetime);
                lifetime = std::uniform_real_distribution<float>(lo, hi)(m_rng);
            }
            effect->Emit(at, velocity, lifetime);
        }
        lastEmitPoints[point] = position;
    }
    // Set after the loop, so that every wheel is compared with the same previous frame.
    lastEmitFrame = frame;
}

void SmokeController::UpdateSkids(float speed) {
    for (auto& pointRef : smokePoints) {
        engine::GameObject* point = pointRef.get();
        if (!point) continue;
        auto it = skidmarksByWheel.find(point);
        if (it == skidmarksByWheel.end()) continue;
        engine::SkidMarks* marks = it->second.get();
        if (!marks) continue;
        if (speed > 40.f) {
            marks->markWidth = skidWidth;
            // The returned index goes back in on the next frame, which chains the marks into one
            // strip. The -1 below breaks the chain at 40 km/h or slower, so the next fast stretch
            // starts a new strip.
            marks->lastIndex = marks->AddSkidMark(point->transform()->position(), Vector3::up(), 1.f, marks->lastIndex);
        } else {
            marks->lastIndex = -1;
        }
    }
}

void SmokeController::Register() {
    engine::ComponentRegistry::Get()
        .Add<SmokeController>("SmokeController")
        .Field("smokePoints", &SmokeController::smokePoints)
        .Field("useSmokeVelocity", &SmokeController::useSmokeVelocity)
        .Field("smokeVelocityCoef", &SmokeController::smokeVelocityCoef)
        .Field("maxDistanceToSpawnSmoke", &SmokeController::maxDistanceToSpawnSmoke)
        .Field("minIdleSmokeLifetime", &SmokeController::minIdleSmokeLifetime)
        .Field("maxIdleSmokeLifetime", &SmokeController::maxIdleSmokeLifetime)
        .Field("skidWidth", &SmokeController::skidWidth)
        .Field("smokeIsEnabled", &SmokeController::smokeIsEnabled)
        .Field("skidsIsEnabled", &SmokeController::skidsIsEnabled);
}

} // namespace drift
