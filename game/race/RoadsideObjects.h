#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/design_data/DesignRecords.h"
#include "game/race/GameMode.h"
#include "game/race/GeneratedTrackData.h"

namespace drift {

class BezierSpline;
class TrackPartHolder;

// Plans what stands along a generated road (pillars or walls, gems, the finish line, the scenery) into
// the track record, and builds it from the record at every race start. Planning works on the race spline
// of the generated pieces; every position is stored in world coordinates, so a replay rebuilds exactly
// the same objects.
class RoadsideObjects {
public:
    static constexpr const char* PILLAR_PREFAB = "ResAB/Props/PillarRight";
    static constexpr const char* CUBES_WALL_PREFAB = "ResAB/Obstacles/CubesWall";
    static constexpr const char* GEM_PREFAB = "ResAB/Props/Gem";
    static constexpr const char* FINISH_LINE_PREFAB = "ResAB/Props/FinishLine";
    static constexpr float PILLAR_SIDE_DELTA = 10.f;
    static constexpr float WALL_SIDE_DELTA = 5.f;
    static constexpr float GEM_SIDE_DELTA = 6.f;
    static constexpr float FINISH_T = 0.999f;

    // One kind of road object while planning: its template and, for a spline parameter, the sideways
    // offset (x, + to the right) and the yaw in degrees (y).
    struct RoadObjectToPlace {
        std::string prefabId;
        std::function<engine::Vector2(float t)> getSideDeltaAndYRot;
    };

    // `roadSplineCenter` is rebuilt from the pieces by UpdateDecorations; `roadSplineDrift` answers the
    // road-clearance test (the race scene points both at the one race spline).
    RoadsideObjects(GeneratedTrackData& record, BezierSpline& roadSplineCenter, const BezierSpline& roadSplineDrift);

    // Joins the pieces into the race spline, draws a decoration set by weight, plans its scenery into
    // decorPositions and draws the track's ambientPresetId from the set.
    void UpdateDecorations(const std::vector<TrackPartHolder*>& partInstances,
                           const std::vector<DecorationSetMeta>& decorationSets);
    // Plans pillars (or cube walls on a bonus level), gems, the finish gems and the finish line into
    // objectsPositions. Needs the race spline UpdateDecorations made.
    void UpdateRoadObjects(GameMode gameMode, const TrackGenerationSettings& trackSettings);

    // Both plans, decorations first, as a new track needs them (the generator's planTrackObjects step).
    void PlanTrackObjects(const std::vector<TrackPartHolder*>& partInstances, const JSONDataHolder& dataHolder,
                          const TrackGenerationSettings& trackSettings);

    // Walks t from minT to maxT placing one of objectsToPlace at each step; steps are drawn in
    // minDistance..maxDistance and divided by the record's trackLength.
    void PlaceObjects(std::vector<TrackObjectsInstances>& savedObjectsPositions,
                      const std::vector<RoadObjectToPlace>& objectsToPlace, float minT, float maxT, float minDistance,
                      float maxDistance);
    // True when the decoration may stand at the point: far enough from every stretch of the road, and
    // clear of every decoration already placed (radii plus 1).
    bool CheckObjectToPlace(const DecorationObjectMeta& decorToPlace, engine::Vector3 pointToPlace,
                            const std::vector<TrackObjectsInstances>& decorPositions,
                            const DecorationSetMeta& decorationSet) const;
    static void AddTrackObjectInstance(std::vector<TrackObjectsInstances>& decorPositions, const std::string& path,
                                       engine::Vector3 pointToPlace, float yRotation);

    // Creates the stored objects under decorationsHolder, one template per frame. A missing template is
    // logged and skipped; missing yaws are drawn at random. The list is copied: the task may outlive it.
    static engine::Task SpawTrackObjects(std::vector<TrackObjectsInstances> objectPositions,
                                         engine::Ref<engine::GameObject> decorationsHolder);

    // Right of the travel direction at t (the direction turned +90 degrees of yaw), in world coordinates.
    engine::Vector3 Side(float t) const;
    // Yaw in degrees 0..360 of a rotation looking along dir (0 along +z, 90 along +x).
    static float YawOf(engine::Vector3 dir);
    // +1 or -1, from a uniform draw in -1..1 (0 counts as +1).
    static float RandomSide();

private:
    GeneratedTrackData& m_record;
    BezierSpline& m_center;
    const BezierSpline& m_drift;
};

} // namespace drift
