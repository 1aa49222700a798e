/*
 * Plans what stands beside the road and later spawns it. PlanTrackObjects first has
 * UpdateDecorations rebuild the centre spline and scatter scenery, then has UpdateRoadObjects lay
 * barriers, gems and the finish line along that spline; both only write prefab names, positions
 * and yaws into the record. SpawTrackObjects needs no planner: it takes such a list and
 * instantiates it over several frames. Places along the road are given as t from 0 to 1, so
 * spacings in world units are divided by the track length, which the record must hold before
 * planning.
 */
#include "game/race/RoadsideObjects.h"

#include <cmath>
#include <span>

#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "game/race/BezierSpline.h"
#include "game/race/TrackBuilder.h"
#include "game/race/TrackPartHolder.h"
#include "game/services/ResHelper.h"
#include "game/util/UtilsCommon.h"

namespace drift {

using engine::Vector2;
using engine::Vector3;

RoadsideObjects::RoadsideObjects(GeneratedTrackData& record, BezierSpline& roadSplineCenter,
                                 const BezierSpline& roadSplineDrift)
    : m_record(record), m_center(roadSplineCenter), m_drift(roadSplineDrift) {}

Vector3 RoadsideObjects::Side(float t) const {
    return engine::Quaternion::Euler(0, 90, 0) * m_center.GetDirection(t);
}

// Yaw in degrees from 0 up to but not including 360, measured from +z towards +x: (1, 0, 0) gives
// 90, while (-1, 0, 0) gives -90 and so 270. A direction with no horizontal part has no yaw and
// gives 0.
float RoadsideObjects::YawOf(Vector3 dir) {
    if (std::abs(dir.x) < 1e-9f && std::abs(dir.z) < 1e-9f) return 0;
    float yaw = std::atan2(dir.x, dir.z) * 180.f / 3.14159265358979f;
    if (yaw < 0) yaw += 360.f;
    // A tiny negative angle plus 360 can round to exactly 360 in float, which has to become 0.
    return yaw >= 360.f ? 0.f : yaw;
}

float RoadsideObjects::RandomSide() { return engine::Random::Range(-1.f, 1.f) < 0 ? -1.f : 1.f; }

void RoadsideObjects::AddTrackObjectInstance(std::vector<TrackObjectsInstances>& decorPositions, const std::string& path,
                                             Vector3 pointToPlace, float yRotation) {
    TrackObjectsInstances* entry = nullptr;
    for (auto& e : decorPositions)
        if (e.prefabId == path) {
            entry = &e;
            break;
        }
    if (!entry) {
        decorPositions.push_back(TrackObjectsInstances{path, {}, {}});
        entry = &decorPositions.back();
    }
    entry->positions.push_back(pointToPlace);
    entry->yRotations.push_back(yRotation);
}

void RoadsideObjects::PlaceObjects(std::vector<TrackObjectsInstances>& savedObjectsPositions,
                                   const std::vector<RoadObjectToPlace>& objectsToPlace, float minT, float maxT,
                                   float minDistance, float maxDistance) {
    if (objectsToPlace.empty()) return;
    const float trackLength = m_record.trackLength;
    if (!(trackLength > 0) || !(maxDistance > 0)) {
        // A zero step would never leave minT.
        engine::Log::Error("Road objects not placed: track length " + std::to_string(trackLength) +
                           ", spacing up to " + std::to_string(maxDistance));
        return;
    }
    for (float t = minT; t < maxT;) {
        const RoadObjectToPlace& obj = UtilsCommon::GetRandom(objectsToPlace);
        const Vector2 deltaAndYaw = obj.getSideDeltaAndYRot(t);
        const Vector3 point = m_center.GetPoint(t) + Side(t) * deltaAndYaw.x;
        AddTrackObjectInstance(savedObjectsPositions, obj.prefabId, point, deltaAndYaw.y);
        const float step = engine::Random::Range(minDistance, maxDistance) / trackLength;
        // minDistance may be 0 or negative even when maxDistance is positive, so a draw can still
        // fail to advance; the run then ends early with what it has placed.
        if (!(step > 0)) break;
        t += step;
    }
}

// Objects gather in a local list that replaces the record's old one at the end, so planning again
// adds no duplicates.
void RoadsideObjects::UpdateRoadObjects(GameMode gameMode, const TrackGenerationSettings& trackSettings) {
    std::vector<TrackObjectsInstances> list;

    RoadObjectToPlace barrier;
    if (gameMode == GameMode::BonusLvl) {
        barrier.prefabId = CUBES_WALL_PREFAB;
        barrier.getSideDeltaAndYRot = [this](float t) {
            return Vector2{WALL_SIDE_DELTA * RandomSide(), YawOf(m_center.GetDirection(t))};
        };
    } else {
        barrier.prefabId = PILLAR_PREFAB;
        barrier.getSideDeltaAndYRot = [this](float t) {
            // One draw decides both offset and yaw, so the facing matches the side.
            const float side = RandomSide();
            const Vector3 dir = m_center.GetDirection(t);
            // The pillar's face looks at the road from either side.
            return Vector2{PILLAR_SIDE_DELTA * side, YawOf(side < 0 ? dir : dir * -1.f)};
        };
    }
    PlaceObjects(list, {barrier}, 0.055f, 0.95f, trackSettings.wallsAndPillarsMinDistance,
                 trackSettings.wallsAndPillarsMaxDistance);

    RoadObjectToPlace gem{GEM_PREFAB, [](float) {
                              const float side = RandomSide();
                              return Vector2{GEM_SIDE_DELTA * side, engine::Random::Range(0.f, 360.f)};
                          }};
    PlaceObjects(list, {gem}, 0.05f, 0.95f, trackSettings.gemsMinDistance, trackSettings.gemsMaxDistance);
    // A second, dense run of gems leads up to the finish, one every 6 to 6.5 units whatever
    // spacing the settings ask for.
    PlaceObjects(list, {gem}, 0.983f, FINISH_T, 6.f, 6.5f);

    AddTrackObjectInstance(list, FINISH_LINE_PREFAB, m_center.GetPoint(FINISH_T), YawOf(m_center.GetDirection(FINISH_T)));
    m_record.objectsPositions = std::move(list);
}

// A spot passes when it is clear of the road and of everything placed so far. With radius 2 and
// minDistanceFromRoad 5, a centre 6.5 from the road leaves 4.5 and is refused. The road is
// searched for its nearest point because a bend may bring another stretch closer.
bool RoadsideObjects::CheckObjectToPlace(const DecorationObjectMeta& decorToPlace, Vector3 pointToPlace,
                                         const std::vector<TrackObjectsInstances>& decorPositions,
                                         const DecorationSetMeta& decorationSet) const {
    const float nearestT = m_drift.GetNearestT(pointToPlace, 0.001f);
    const float fromRoad = Vector3::Distance(m_drift.GetPoint(nearestT), pointToPlace) - decorToPlace.radius;
    if (fromRoad < decorToPlace.minDistanceFromRoad) return false;

    for (const auto& entry : decorPositions) {
        float otherRadius = 0;
        for (const auto& kind : decorationSet.decorationObjects)
            if (kind.prefabName == entry.prefabId) {
                otherRadius = kind.radius;
                break;
            }
        // Radii 2 and 3 need centres at least 6 apart: both radii plus a gap of 1.
        const float clearance = decorToPlace.radius + otherRadius + 1.f;
        for (const Vector3& q : entry.positions)
            if (Vector3::Distance(q, pointToPlace) < clearance) return false;
    }
    return true;
}

// Draws one decoration set by weight, then makes at most one attempt per step along the road. Old
// decorations and ambience are cleared before the check for sets, so a design without any leaves
// nothing from an earlier plan.
void RoadsideObjects::UpdateDecorations(const std::vector<TrackPartHolder*>& partInstances,
                                        const std::vector<DecorationSetMeta>& decorationSets) {
    TrackBuilder::UpdateSplineFromTrackParts(m_center, partInstances,
                                             [](TrackPartHolder& p) { return p.centerSpline.get(); });
    m_record.decorPositions.clear();
    m_record.ambientPresetId.clear();
    if (decorationSets.empty()) {
        engine::Log::Error("No decoration sets in the design data: the track has no scenery");
        return;
    }
    std::vector<int> setIndices;
    for (int i = 0; i < static_cast<int>(decorationSets.size()); ++i) setIndices.push_back(i);
    const int setIndex =
        UtilsCommon::GetRandom(setIndices, [&](int i) { return decorationSets[static_cast<size_t>(i)].weight; });
    const DecorationSetMeta& set = decorationSets[static_cast<size_t>(setIndex)];

    std::vector<TrackObjectsInstances> placed;
    const auto& kinds = set.decorationObjects;
    std::vector<int> used(kinds.size(), 0);
    std::vector<int> kindIndices;
    for (int i = 0; i < static_cast<int>(kinds.size()); ++i) kindIndices.push_back(i);

    if (set.stepsToPlaceObjects < 0)
        engine::Log::Error("Decoration set stepsToPlaceObjects is negative (" + std::to_string(set.stepsToPlaceObjects) +
                           "): no decorations");
    if (set.stepsToPlaceObjects > 0 && !kinds.empty()) {
        const float step = 1.f / static_cast<float>(set.stepsToPlaceObjects);
        std::vector<int> excluded;
        // With 4 steps the tries fall at 0.25, 0.5 and 0.75; the start and the end of the road get
        // none.
        for (float t = step; t < 1.f; t += step) {
            excluded.clear();
            // The used[k] > 0 test lets a kind appear once even if its limit is 0; after that it
            // is excluded.
            for (size_t k = 0; k < kinds.size(); ++k)
                if (used[k] > 0 && used[k] >= kinds[k].maxInstancesCount) excluded.push_back(static_cast<int>(k));
            // Every kind used up: nothing left to draw on this track.
            if (excluded.size() == kinds.size()) break;
            const int kindIndex = UtilsCommon::GetRandom(
                kindIndices, [&](int i) { return kinds[static_cast<size_t>(i)].weight; },
                std::span<const int>(excluded));
            const DecorationObjectMeta& kind = kinds[static_cast<size_t>(kindIndex)];

            const Vector3 base = m_center.GetPoint(t);
            const float distance = engine::Random::Range(kind.minDistanceFromRoad, kind.maxDistanceFromRoad);
            const float sign = UtilsCommon::TryProbabilityPercent(50) ? -1.f : 1.f;
            // The radius is added so that the distance runs to the object's edge: distance 10 and
            // radius 2 put the centre 12 from the centre line.
            const Vector3 candidate = base + Side(t) * ((distance + kind.radius) * sign);
            // A refused spot is not retried, so crowded or winding stretches get fewer objects
            // than steps.
            if (CheckObjectToPlace(kind, candidate, placed, set)) {
                AddTrackObjectInstance(placed, kind.prefabName, candidate, engine::Random::Range(0.f, 360.f));
                ++used[static_cast<size_t>(kindIndex)];
            }
        }
    }
    m_record.decorPositions = std::move(placed);
    m_record.ambientPresetId = UtilsCommon::GetRandom(set.ambientPresets);
}

void RoadsideObjects::PlanTrackObjects(const std::vector<TrackPartHolder*>& partInstances,
                                       const JSONDataHolder& dataHolder, const TrackGenerationSettings& trackSettings) {
    UpdateDecorations(partInstances, dataHolder.decorationSets);
    UpdateRoadObjects(m_record.gameMode, trackSettings);
}

// Both parameters are taken by value because the coroutine resumes in later frames, when the
// caller's own objects may be gone.
engine::Task RoadsideObjects::SpawTrackObjects(std::vector<TrackObjectsInstances> objectPositions,
                                               engine::Ref<engine::GameObject> decorationsHolder) {
    for (const auto& entry : objectPositions) {
        std::shared_ptr<const engine::Template> tmpl;
        // A failed load is logged and leaves tmpl null, so this group is skipped and the rest
        // still spawn.
        try {
            tmpl = ResHelper::Load<engine::Template>(entry.prefabId);
        } catch (const engine::Error& e) {
            engine::Log::Error(e.what());
        }
        if (!tmpl) {
            engine::Log::Error("prefab is null! decorPosHolder.prefabId=" + entry.prefabId);
        } else {
            for (size_t i = 0; i < entry.positions.size(); ++i) {
                // A stored record may hold fewer yaws than positions; the extra objects get a
                // random one.
                const float yaw = i < entry.yRotations.size() ? entry.yRotations[i] : engine::Random::Range(0.f, 360.f);
                engine::GameObject* go = tmpl->Instantiate(entry.positions[i], engine::Quaternion::Euler(0, yaw, 0));
                if (decorationsHolder) go->transform()->SetParent(decorationsHolder->transform(), true);
            }
        }
        // One group per frame spreads the cost, though all instances of a group are still created
        // within a single frame.
        co_await engine::NextFrame{};
    }
}

} // namespace drift
