/*
 * Moves a ghost along its recorded path each frame and sets how visible it is. LateUpdate turns
 * the game clock into race seconds, asks the path for a placement, then passes time and distance
 * to the player's car to Opacity. Once the run has ended and the fade reaches zero, the object
 * switches itself off.
 */
#include "game/replay/GhostCar.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "game/cars/Car.h"
#include "game/race/GameController.h"
#include "game/replay/GhostPath.h"

#include <algorithm>

namespace drift {

// The weakest of three factors wins: in mid-run at 3 m, (3 - 1) / (5 - 1) = 0.5, so a full opacity
// of 0.5 gives 0.25.
float GhostCar::Opacity(double seconds, double duration, float distance, float full) {
    const double in = std::clamp(seconds / FADE_SECONDS, 0.0, 1.0);
    const double out = std::clamp(1.0 - (seconds - duration) / FADE_SECONDS, 0.0, 1.0);
    const double apart =
        std::clamp((double(distance) - HIDDEN_WITHIN) / (SHOWN_FROM - HIDDEN_WITHIN), 0.0, 1.0);
    return float(full * std::min({in, out, apart}));
}

void GhostCar::LateUpdate() {
    const GameController* gc = race.get();
    if (!gc || !path || path->empty()) return;
    const double seconds = engine::Time::timeAsDouble() - gc->startPoint().clock.gameTime;
    const GhostPath::Placement at = path->At(seconds);
    transform()->setPosition(at.position);
    transform()->setRotation(at.rotation);
    // Without a player car the distance counts as SHOWN_FROM, so only time fades the ghost.
    const Car* car = gc->playerCar();
    const float distance =
        car ? engine::Vector3::Distance(car->transform()->position(), at.position) : SHOWN_FROM;
    const float alpha = Opacity(seconds, path->duration(), distance, tint.a);
    if (material && material->color().a != alpha) material->setColor({tint.r, tint.g, tint.b, alpha});
    // Gone for good once faded: nothing left to draw.
    if (alpha <= 0.f && seconds > path->duration()) gameObject()->SetActive(false);
}

} // namespace drift
