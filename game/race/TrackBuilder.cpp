/*
 * Turns a stored list of road pieces into live scene objects and, separately, their curves into
 * one continuous curve. The first job is a coroutine that hands a marker from piece to piece, so
 * each placement depends on the last piece that was kept. The second runs without waiting and
 * reads the transforms of the pieces, so they must already stand in their final places.
 */
#include "game/race/TrackBuilder.h"

#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/race/BezierSpline.h"
#include "game/race/TrackPartHolder.h"
#include "game/services/ResHelper.h"

namespace drift {

engine::Task TrackBuilder::SpawnTrackParts(std::vector<GeneratedTrackData::TrackPartDataHolder> generatedTrack,
                                           engine::Ref<engine::GameObject> spawnFirstRoadMarker,
                                           std::vector<engine::Ref<TrackPartHolder>>& built) {
    engine::Ref<engine::GameObject> marker = spawnFirstRoadMarker;
    for (const auto& part : generatedTrack) {
        const std::string path = part.GetPrefPathById();
        auto tmpl = ResHelper::Load<engine::Template>(path);
        if (!tmpl) {
            engine::Log::Error("Track part \"" + part.trackPartId + "\" has no template at \"" + path +
                               "\"; the road goes on without it");
            continue;
        }
        engine::Vector3 position;
        engine::Quaternion rotation;
        // Without a marker the default position and rotation stay.
        if (marker) TrackPartHolder::GetMarkerPlacement(*marker->transform(), position, rotation);
        engine::GameObject* go = tmpl->Instantiate(position, rotation);
        auto* holder = go->GetComponent<TrackPartHolder>();
        if (!holder || !holder->endPoint) {
            engine::Log::Error("Track part template \"" + path + "\" has no TrackPartHolder with an endPoint; the road goes on without it");
            engine::World::Get().DestroyImmediate(go);
            continue;
        }
        built.emplace_back(holder);
        // Placement and mirroring follow the same steps as TrackGenerator::SpawnPart. Change both
        // together, or the built road departs from the one that was tested for crossings.
        if (part.xMirrored) go->transform()->setLocalScale({-1, 1, 1});
        holder->finishDecoration = part.finishDecoration;
        // Only a kept piece moves the marker, so the piece after a skipped one starts where the
        // skipped one would have stood.
        marker = holder->endPoint;
        co_await engine::NextFrame{};
    }
}

void TrackBuilder::UpdateSplineFromTrackParts(BezierSpline& splineToUpdate, const std::vector<TrackPartHolder*>& partInstances,
                                              const std::function<BezierSpline*(TrackPartHolder&)>& splineGetter) {
    std::vector<engine::Vector3> points;
    std::vector<BezierControlPointMode> modes;
    for (size_t i = 0; i < partInstances.size(); ++i) {
        TrackPartHolder* part = partInstances[i];
        if (!part || part->finishDecoration) continue;
        BezierSpline* spline = splineGetter ? splineGetter(*part) : nullptr;
        if (!spline) continue;
        // Neighbours share a knot. Joining a piece of 4 points and 2 modes to one of 7 points and
        // 3 modes gives 4 + 6 = 10 points and 2 + 2 = 4 modes.
        const size_t first = i != 0 ? 1 : 0;
        const engine::Matrix4x4& toWorld = part->transform()->localToWorldMatrix();
        for (size_t j = first; j < spline->points.size(); ++j) points.push_back(toWorld.MultiplyPoint3x4(spline->points[j]));
        for (size_t j = first; j < spline->modes.size(); ++j) modes.push_back(spline->modes[j]);
    }
    const engine::Matrix4x4 toLocal = splineToUpdate.transform()->worldToLocalMatrix();
    for (auto& p : points) p = toLocal.MultiplyPoint3x4(p);
    splineToUpdate.SetPointsAndModes(std::move(points), std::move(modes));
}

} // namespace drift
