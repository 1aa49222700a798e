/*
 * Flies a collected gem to the player's car and then destroys it. PlayCollectAnimation starts the
 * flight once, and the task moves the gem a step per frame until it is close or its time is up.
 */
#include "game/cars/Coin.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "game/cars/Car.h"
#include "game/race/GameController.h"

namespace drift {

void Coin::PlayCollectAnimation() {
    // The magnet and the car body may both catch the same gem; it flies in once.
    if (m_collecting) return;
    m_collecting = true;
    StartTask(CollectAnimation());
}

engine::Task Coin::CollectAnimation() {
    float timeLeft = totalAnimationTime1;
    while (true) {
        GameController* gc = GameController::Instance();
        // Aims afresh each frame because the car keeps moving; if the car is gone, the last known
        // position stays the goal.
        if (Car* car = gc ? gc->playerCar() : nullptr) targetPos = car->transform()->position();
        engine::Vector3 pos = transform()->position();
        // The pull grows from 0 to 1 over the half second, for example 0.5 after 0.25 seconds.
        float pull = engine::Mathf::Clamp01((totalAnimationTime1 - timeLeft) * 2.f);
        transform()->setPosition(engine::Vector3::Lerp(pos, targetPos, pull));
        timeLeft -= engine::Time::deltaTime();
        if (engine::Vector3::Distance(transform()->position(), targetPos) < 1.f) break;
        co_await engine::NextFrame{};
        if (timeLeft <= 0) break;
    }
    engine::World::Get().Destroy(gameObject());
}

void Coin::Register() { engine::ComponentRegistry::Get().Add<Coin>("Coin"); }

} // namespace drift
