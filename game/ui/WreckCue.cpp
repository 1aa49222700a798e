/*
 * Plays a one-time effect when the race finishes with the player's car out of hit points. OnEnable
 * rearms it and listens for game state changes; the handler then starts three independent tasks
 * that each advance once a frame. Flash and Shake run on unscaled time, so slowed game time does
 * not stretch them, while Tumble follows the scaled game time.
 */
#include "game/ui/WreckCue.h"

#include <cmath>

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/cars/Car.h"
#include "game/race/GameController.h"

namespace drift {

namespace {
using StateHandler = engine::Delegate<void(GameState)>;
} // namespace

// Removes the handler before adding it, so repeated calls leave a single subscription and one
// state change cannot start the effect twice.
void WreckCue::Subscribe(bool subscribe) {
    GameController* gc = GameController::Instance();
    if (!gc) return;
    auto handler = StateHandler::Bind<&WreckCue::OnGameStateChanged>(this);
    gc->onGameStateChanged.Remove(handler);
    if (subscribe) gc->onGameStateChanged.Subscribe(handler);
}

void WreckCue::OnEnable() {
    m_wrecked = false;
    if (auto* f = flash.get()) f->color.a = 0;
    Subscribe(true);
}

void WreckCue::OnDisable() {
    Subscribe(false);
}

void WreckCue::OnGameStateChanged(GameState state) {
    GameController* gc = GameController::Instance();
    Car* car = gc ? gc->playerCar() : nullptr;
    // A finish with hit points left is an ordinary end of race and shows nothing. m_wrecked stays
    // set until the next OnEnable, so a second RaceFinished is ignored.
    if (state != GameState::RaceFinished || m_wrecked || !car || car->currentHP() > 0) return;
    m_wrecked = true;
    StartTask(Flash());
    StartTask(Shake());
    StartTask(Tumble());
}

engine::Task WreckCue::Flash() {
    for (float t = 0; t < flashSeconds; t += engine::Time::unscaledDeltaTime()) {
        if (auto* f = flash.get()) f->color.a = 0.85f * (1 - t / flashSeconds);
        co_await engine::NextFrame{};
    }
    // The loop ends without drawing t = flashSeconds, so the last alpha is usually a little above
    // 0 and has to be cleared here.
    if (auto* f = flash.get()) f->color.a = 0;
}

engine::Task WreckCue::Shake() {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) co_return;
    // Held as a Ref and looked up again each frame, because the camera can be destroyed while the
    // task waits.
    engine::Ref<engine::GameObject> cam(camera->gameObject());
    engine::Vector3 offset;
    for (float t = 0; t < shakeSeconds; t += engine::Time::unscaledDeltaTime()) {
        engine::GameObject* go = cam.get();
        if (!go) co_return;
        // Two incommensurate waves make an uneven rattle; it dies away over the shake.
        float a = shakeAmplitude * (1 - t / shakeSeconds);
        engine::Vector3 next{a * std::sin(t * 71.f) * std::cos(t * 23.f), a * std::sin(t * 53.f + 1.3f), 0};
        engine::Vector3 local = go->transform()->localPosition();
        // Takes back the previous frame's offset before adding the new one, so the shake does not
        // pile up and other camera movement is kept. With x at 10.2, an old offset of 0.2 and a
        // new one of -0.1, x becomes 9.9.
        go->transform()->setLocalPosition(local - offset + next);
        offset = next;
        co_await engine::NextFrame{};
    }
    if (engine::GameObject* go = cam.get()) go->transform()->setLocalPosition(go->transform()->localPosition() - offset);
}

engine::Task WreckCue::Tumble() {
    GameController* gc = GameController::Instance();
    Car* car = gc ? gc->playerCar() : nullptr;
    engine::Transform* body = car ? car->transform()->Find("Body") : nullptr;
    if (!body) co_return;
    engine::Ref<engine::GameObject> ref(body->gameObject());
    // The lift is added to this starting position, not to the current one, so it cannot build up
    // from frame to frame.
    const engine::Vector3 start = body->localPosition();
    for (float t = 0; t < tumbleSeconds; t += engine::Time::deltaTime()) {
        engine::GameObject* go = ref.get();
        if (!go) co_return;
        float k = t / tumbleSeconds;
        // A roll and a half and a flip over the nose, slowing down as it lands.
        float ease = 1 - (1 - k) * (1 - k);
        // Halfway through, k = 0.5 gives an ease of 0.75: 150 degrees about x and 405 about z,
        // with the lift at its peak of 1.6.
        go->transform()->setLocalRotation(engine::Quaternion::Euler(200 * ease, 0, 540 * ease));
        go->transform()->setLocalPosition(start + engine::Vector3{0, 1.6f * std::sin(k * 3.14159f), 0});
        co_await engine::NextFrame{};
    }
}

void WreckCue::Register() {
    engine::ComponentRegistry::Get()
        .Add<WreckCue>("WreckCue")
        .Field("flash", &WreckCue::flash)
        .Field("flashSeconds", &WreckCue::flashSeconds)
        .Field("shakeSeconds", &WreckCue::shakeSeconds)
        .Field("shakeAmplitude", &WreckCue::shakeAmplitude)
        .Field("tumbleSeconds", &WreckCue::tumbleSeconds);
}

} // namespace drift
