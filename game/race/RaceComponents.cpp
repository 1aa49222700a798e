#include "game/race/RaceComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/cars/DrivingComponents.h"
#include "game/cars/FxComponents.h"
#include "game/race/AmbiencePresetsController.h"
#include "game/race/BezierSpline.h"
#include "game/race/GameController.h"
#include "game/race/RaceSounds.h"
#include "game/race/RoadPreviewScene.h"
#include "game/race/TrackPartHolder.h"

namespace drift {

void RegisterRaceComponents() {
    auto& r = engine::ComponentRegistry::Get();
    RegisterFxComponents();
    // Before TrackPartHolder: its spline references name this type.
    r.Add<BezierSpline>("BezierSpline")
        .Field("points", &BezierSpline::points)
        .Field("modes", &BezierSpline::modes)
        .Field("loop", &BezierSpline::loop);
    r.Add<TrackPartHolder>("TrackPartHolder")
        .Field("startPoint", &TrackPartHolder::startPoint)
        .Field("endPoint", &TrackPartHolder::endPoint)
        .Field("spline", &TrackPartHolder::spline)
        .Field("centerSpline", &TrackPartHolder::centerSpline)
        .Field("bottomLeftBorder", &TrackPartHolder::bottomLeftBorder)
        .Field("topRightBorder", &TrackPartHolder::topRightBorder)
        .Field("finishDecoration", &TrackPartHolder::finishDecoration);
    RegisterAmbiencePresetsController();
    RegisterDrivingComponents();
    GameController::Register();
    RaceSounds::Register();
    RegisterRoadPreviewScene();
}

} // namespace drift
