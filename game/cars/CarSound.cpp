/*
 * Plays two loops and a set of one-shots for one car. Update asks the active drive source for its
 * state, works out a bot's loudness and pan from where it is relative to the player's car, then
 * sets the engine loop and the squeal. The loop handles live between frames and are cleared
 * together in OnDisable, which Update also calls when the car should be silent. One-shots from
 * bots reuse the loudness left by an earlier Update.
 */
#include "game/cars/CarSound.h"

#include "engine/audio/Audio.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "game/cars/CarBot.h"
#include "game/cars/CarDriveState.h"
#include "game/race/BezierSpline.h"
#include "game/race/GameController.h"
#include "game/util/Sounds.h"

#include <cmath>

namespace drift {

namespace {
// A major scale: quick gem runs sound like a tune, not like a siren.
constexpr int GEM_STEPS[] = {0, 2, 4, 5, 7, 9, 11, 12, 14, 16, 17, 19, 21, 23, 24};
constexpr int GEM_STEP_COUNT = int(sizeof(GEM_STEPS) / sizeof(GEM_STEPS[0]));

// Twelve semitones double the pitch; 7 give a factor of about 1.5.
float Semitones(float n) {
    return std::pow(2.f, n / 12.f);
}
} // namespace

float CarSound::EnginePitch(float speedKmh) const {
    float r = engine::Mathf::Clamp01(speedKmh / std::max(1.f, topSpeedForPitch));
    // Quick rise off the line, flattening near the top, as an engine winding up through its gears.
    float shaped = 1 - (1 - r) * (1 - r) * 0.6f - 0.4f * (1 - r);
    // Half the top speed gives a shaped value of 0.65, so the default pitch there is 0.75 + 1.55 *
    // 0.65, about 1.76, already well past the middle of the range.
    return idlePitch + (topPitch - idlePitch) * engine::Mathf::Clamp01(shaped);
}

// With no race car this is false for every car, and Update then silences them.
bool CarSound::IsPlayer() const {
    return gameObject() == RaceCarInstance();
}

void CarSound::Update() {
    auto& audio = engine::Audio::Get();
    const engine::Component* driver = nullptr;
    const ICarDriveSource* source = FindActiveDriveSource(gameObject(), &driver);
    auto* bot = engine::ComponentCast<CarBot>(driver);
    // A rammed bot tumbling off the road has no engine left to hear.
    if (!source || (bot && bot->isDead)) {
        OnDisable();
        return;
    }
    CarDriveState state = source->GetDriveState();
    const bool player = IsPlayer();
    m_loudness = 1;
    m_pan = 0;
    if (!player) {
        engine::GameObject* listener = RaceCarInstance();
        if (!listener) {
            m_loudness = 0;
        } else {
            float d = engine::Vector3::Distance(listener->transform()->position(), transform()->position());
            // Squaring k lets far bots fade out gently: at 35 of 70 units k is 0.5 and the bot
            // plays at 0.45 * 0.25, about 0.11.
            float k = engine::Mathf::Clamp01(1 - d / std::max(1.f, botHearingDistance));
            m_loudness = botVolume * k * k;
            engine::Vector3 local = listener->transform()->InverseTransformPoint(transform()->position());
            // The pan is capped at 0.7, reached 14 units to either side, so a passing bot is not
            // pushed fully to one side.
            m_pan = engine::Mathf::Clamp(local.x / 20.f, -0.7f, 0.7f);
        }
    }
    if (m_loudness <= 0.001f) {
        OnDisable();
        return;
    }

    // Once the race is over the car coasts: the engine winds down to a quiet idle under the result screen.
    GameController* race = GameController::Instance();
    bool over = race && race->currentState() == GameState::RaceFinished;
    // Unscaled time keeps the 1.5 s wind-down running even when game time is slowed or stopped.
    m_coast = engine::Mathf::MoveTowards(m_coast, over ? 1.f : 0.f, engine::Time::unscaledDeltaTime() / 1.5f);
    const float speed = state.currentSpeed * (1 - m_coast);
    const float r = engine::Mathf::Clamp01(speed / std::max(1.f, topSpeedForPitch));
    // Waiting in the garage the engine idles softly under the music.
    const bool waiting = race && race->currentState() == GameState::Prestart;
    // With the defaults a standing player car has a gain of 0.275 in the race, half that in the
    // garage, and 0.5 at top speed.
    const float engineGain =
        engineVolume * (0.55f + 0.45f * r) * m_loudness * (1 - 0.5f * m_coast) * (waiting ? 0.5f : 1.f);
    if (!audio.IsPlaying(m_engine)) {
        engine::PlayParams p;
        p.loop = true;
        p.volume = engineGain;
        p.pitch = EnginePitch(speed);
        p.pan = m_pan;
        p.priority = player ? Sounds::PRIORITY_PLAYER_ENGINE : Sounds::PRIORITY_BOT;
        p.fadeIn = 0.3f;
        m_engine = audio.Play(Sounds::ENGINE_LOOP, p);
    } else {
        audio.SetPitch(m_engine, EnginePitch(speed));
        audio.SetVolume(m_engine, engineGain);
        audio.SetPan(m_engine, m_pan);
    }

    // The drift angle is how far the car's nose points off the road's direction. These cars hold
    // their drift, so the tyres murmur while it is held and scream while the car swings across.
    float angle = 0;
    if (state.roadSplineCenter) {
        engine::Vector3 road = engine::Vector3::ProjectOnPlane(
            state.roadSplineCenter->GetDirection(state.currentT), engine::Vector3::up());
        engine::Vector3 nose = engine::Vector3::ProjectOnPlane(transform()->forward(), engine::Vector3::up());
        if (road.magnitude() > 1e-4f && nose.magnitude() > 1e-4f)
            angle = engine::Vector3::SignedAngle(road, nose, engine::Vector3::up());
    }
    float dt = engine::Time::deltaTime();
    // A zero dt cannot give a rate, so the last angle is kept for the next frame that has one.
    // Swinging at 60 degrees per second or more drives m_swing towards 1, a quarter of a second
    // away from 0.
    if (dt > 0) {
        float yawRate = std::fabs(angle - m_lastAngle) / dt;
        m_swing = engine::Mathf::MoveTowards(m_swing, engine::Mathf::Clamp01(yawRate / 60), dt * 4);
        m_lastAngle = angle;
    }
    // Each factor can silence the rest: nothing is heard up to 6 degrees or up to 20 km/h, and the
    // two reach full at 36 degrees and 80 km/h. A held 21 degrees at 50 km/h gives the player 0.35
    // * 0.5 * 0.45 * 0.5, about 0.04.
    float squeal = squealVolume * engine::Mathf::Clamp01((std::fabs(angle) - 6) / 30) *
                   (0.45f + 0.55f * m_swing) * engine::Mathf::Clamp01((speed - 20) / 60) * m_loudness;
    if (squeal > 0.01f && !audio.IsPlaying(m_squeal)) {
        engine::PlayParams p;
        p.loop = true;
        p.volume = squeal;
        p.pan = m_pan;
        p.priority = player ? Sounds::PRIORITY_PLAYER_TYRES : Sounds::PRIORITY_BOT;
        p.fadeIn = 0.08f;
        m_squeal = audio.Play(Sounds::TYRE_SQUEAL, p);
    } else if (squeal <= 0.01f && m_squeal) {
        audio.Stop(m_squeal, 0.15f);
        m_squeal = {};
    } else if (m_squeal) {
        audio.SetVolume(m_squeal, squeal);
        audio.SetPitch(m_squeal, 0.92f + 0.16f * r);
        audio.SetPan(m_squeal, m_pan);
    }
}

void CarSound::OnDisable() {
    auto& audio = engine::Audio::Get();
    audio.Stop(m_engine, 0.2f);
    audio.Stop(m_squeal, 0.1f);
    m_engine = {};
    m_squeal = {};
}

void CarSound::PlayEffect(const char* path, float volume, float pitch) {
    engine::PlayParams p;
    p.volume = volume * (IsPlayer() ? 1.f : m_loudness);
    p.pitch = pitch;
    p.pan = m_pan;
    p.priority = IsPlayer() ? Sounds::PRIORITY_EFFECT : Sounds::PRIORITY_BOT;
    if (p.volume > 0.001f) engine::Audio::Get().Play(path, p);
}

void CarSound::PlaySideSwap() {
    PlayEffect(Sounds::SWISH, 0.5f);
}

void CarSound::PlayGem() {
    float now = engine::Time::time();
    // The index stops at the last step, two octaves up. A third quick gem has index 2, so 4
    // semitones and a pitch of about 1.26; a pause beyond the window returns to the first note.
    m_gemChain = now - m_lastGemTime <= GEM_CHAIN_SECONDS ? std::min(m_gemChain + 1, GEM_STEP_COUNT - 1) : 0;
    m_lastGemTime = now;
    PlayEffect(Sounds::GEM, 0.6f, Semitones(float(GEM_STEPS[m_gemChain])));
}

void CarSound::PlayImpact(Impact impact) {
    switch (impact) {
    case Impact::Obstacle:
        PlayEffect(Sounds::HIT, 0.8f);
        break;
    case Impact::Bot:
        // A bot hit shares the obstacle's sound, and the lower pitch sets the two apart.
        PlayEffect(Sounds::HIT, 0.8f, 0.85f);
        break;
    case Impact::Zombie:
        PlayEffect(Sounds::ZOMBIE_HIT, 0.75f);
        break;
    case Impact::Ball:
        PlayEffect(Sounds::BALL_HIT, 0.7f);
        break;
    case Impact::Wall:
        PlayEffect(Sounds::WALL_CRASH, 0.9f);
        break;
    }
}

void CarSound::Register() {
    engine::ComponentRegistry::Get()
        .Add<CarSound>("CarSound")
        .Field("engineVolume", &CarSound::engineVolume)
        .Field("squealVolume", &CarSound::squealVolume)
        .Field("topSpeedForPitch", &CarSound::topSpeedForPitch)
        .Field("idlePitch", &CarSound::idlePitch)
        .Field("topPitch", &CarSound::topPitch)
        .Field("botVolume", &CarSound::botVolume)
        .Field("botHearingDistance", &CarSound::botHearingDistance);
}

} // namespace drift
