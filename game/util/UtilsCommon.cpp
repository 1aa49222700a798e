/*
 * Gathers small stateless helpers for chance, numbers and the object tree. The tree helpers reach
 * children through the transform and accept a null object; SetLayerForGO logs it, the others
 * return quietly. Spawning logs its failures and returns null, so callers have to check the
 * result.
 */
#include "game/util/UtilsCommon.h"

#include <cmath>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/services/ResHelper.h"
#include "game/util/Format.h"

namespace drift {

bool UtilsCommon::TryProbabilityPercent(float probability) {
    return static_cast<float>(engine::Random::Range(0, 100)) < probability;
}

std::string UtilsCommon::GetPlaceString(int place) {
    switch (place) {
    case 1: return "1st";
    case 2: return "2nd";
    case 3: return "3rd";
    default: return Format("{0}th", place);
    }
}

// The comparison is strict, so an epsilon of 0 matches nothing, not even equal values.
bool UtilsCommon::IsAproxEqual(float thisFloat, float second, float epsilon) {
    return std::fabs(thisFloat - second) < epsilon;
}

// Moves by at most |deltaTime * speed| and lands exactly on the target instead of overshooting.
// With a step of 2 and target 10, 5 becomes 7 and 9 becomes 10. The sign of speed has no effect.
float UtilsCommon::MoveTo(float currentValue, float targetValue, float deltaTime, float speed) {
    float step = std::fabs(deltaTime * speed);
    float distance = targetValue - currentValue;
    if (std::fabs(distance) <= step) return targetValue;
    return currentValue + (distance > 0 ? step : -step);
}

// Swings between zeroShift - yScale and zeroShift + yScale; xScale is the angular rate in radians
// per unit of time.
float UtilsCommon::GetSinusoidByTime(float zeroShift, float yScale, float xScale, float phase) {
    return std::sin(engine::Time::time() * xScale + phase) * yScale + zeroShift;
}

// Goes from the last child to the first and leaves go itself in place.
void UtilsCommon::DestroyChilds(engine::GameObject* go) {
    if (!go) return;
    auto children = go->transform()->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) engine::Destroy((*it)->gameObject());
}

// Searches depth first, so a match deep under one child wins over a later sibling. An inactive
// child is skipped along with everything below it.
engine::GameObject* UtilsCommon::FindChild(engine::GameObject* gameObject, const std::string& childName) {
    if (!gameObject) return nullptr;
    for (engine::Transform* c : gameObject->transform()->children()) {
        engine::GameObject* child = c->gameObject();
        if (!child->activeInHierarchy()) continue;
        if (child->name() == childName) return child;
        if (auto* found = FindChild(child, childName)) return found;
    }
    return nullptr;
}

// The object passed in gets the layer even when inactive; includeInactive only decides about
// descendants, and a skipped child keeps its whole subtree unchanged.
void UtilsCommon::SetLayerForGO(engine::GameObject* gameObject, int layer, bool includeInactive) {
    if (!gameObject) {
        engine::Log::Error("gameObject == null!");
        return;
    }
    gameObject->setLayer(layer);
    for (engine::Transform* c : gameObject->transform()->children())
        if (includeInactive || c->gameObject()->activeSelf()) SetLayerForGO(c->gameObject(), layer, includeInactive);
}

engine::GameObject* UtilsCommon::LoadAndSpawnGOPrefab(const std::string& prefabName, engine::Vector3 position,
                                                      engine::Quaternion rotation, engine::Transform* parent) {
    if (prefabName.empty()) {
        engine::Log::Error("prefabName == null!");
        return nullptr;
    }
    auto prefab = ResHelper::Load<engine::Template>(prefabName);
    if (!prefab) {
        engine::Log::Error("Loaded prefab is null!");
        return nullptr;
    }
    return prefab->Instantiate(position, rotation, parent);
}

} // namespace drift
