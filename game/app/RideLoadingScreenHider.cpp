/*
 * Polls the race controller every frame until the ride is ready, then hides the loading screen and
 * goes idle.
 */
#include "game/app/RideLoadingScreenHider.h"

#include "engine/content/ComponentRegistry.h"
#include "game/app/states/States.h"
#include "game/race/GameController.h"

namespace drift {

void RideLoadingScreenHider::Update() {
    if (m_done) return;
    GameController* gc = GameController::Instance();
    // A controller that does not exist yet counts as not ready, so the wait continues.
    if (!gc || !gc->RideInitComplete) return;
    m_done = true;
    States::HideLoadingScreen();
}

void RideLoadingScreenHider::Register() {
    engine::ComponentRegistry::Get().Add<RideLoadingScreenHider>("RideLoadingScreenHider");
}

} // namespace drift
