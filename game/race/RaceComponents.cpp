/*
 * Gathers the race folder's registrations into one call: each component type is added through its
 * own Register function, and last comes the scene that builds a preview track from them.
 */
#include "game/race/RaceComponents.h"

#include "game/race/AmbiencePresetsController.h"
#include "game/race/BezierSpline.h"
#include "game/race/GameController.h"
#include "game/race/RaceSounds.h"
#include "game/race/RoadPreviewScene.h"
#include "game/race/TrackPartHolder.h"

namespace drift {

void RegisterRaceComponents() {
    // Before TrackPartHolder: its spline references name this type.
    BezierSpline::Register();
    TrackPartHolder::Register();
    AmbiencePresetsController::Register();
    GameController::Register();
    RaceSounds::Register();
    RegisterRoadPreviewScene();
}

} // namespace drift
