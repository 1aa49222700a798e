/*
 * Finds the component driving a car, the object that stands for the player's car, and the road a
 * car is on. Every answer is looked up afresh and none is stored between calls, so a caller sees
 * the race as it is now and has to accept null when there is nothing to find.
 */
#include "game/cars/CarDriveState.h"

#include "engine/core/Component.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/race/GameController.h"

namespace drift {

CarDriveState DriveStateOnRoad(float currentSpeed, float currentT, float splineDtCurrentFrame) {
    CarDriveState s;
    s.currentSpeed = currentSpeed;
    s.currentT = currentT;
    s.splineDtCurrentFrame = splineDtCurrentFrame;
    // With no controller both spline pointers stay null and raceControllerExists stays false.
    if (GameController* gc = GameController::Instance()) {
        s.roadSplineCenter = gc->RoadSplineCenter.get();
        s.roadSplineDrift = gc->RoadSplineDrift.get();
        s.raceControllerExists = true;
    }
    return s;
}

namespace {

engine::GameObject* FindActive(engine::GameObject* go, bool (*match)(const engine::GameObject*)) {
    // An inactive object, or one waiting to be destroyed, rules out its whole subtree. Otherwise a
    // parent is tested before its children.
    if (!go->activeInHierarchy() || go->destroyQueued()) return nullptr;
    if (match(go)) return go;
    for (engine::Transform* child : go->transform()->children())
        if (auto* found = FindActive(child->gameObject(), match)) return found;
    return nullptr;
}

engine::GameObject* FindInWorld(bool (*match)(const engine::GameObject*)) {
    for (engine::GameObject* root : engine::World::Get().RootObjects())
        if (auto* found = FindActive(root, match)) return found;
    return nullptr;
}

} // namespace

const ICarDriveSource* FindActiveDriveSource(const engine::GameObject* car, const engine::Component** component) {
    if (!car) return nullptr;
    // Every frame for the camera, the smoke, the sound and the followers: walk the components, no
    // list, with the cached casts.
    for (const auto& c : car->components()) {
        auto* source = engine::ComponentCast<ICarDriveSource>(c.get());
        if (source && c->enabled()) {
            // Written only on success, so a caller should set its pointer to null beforehand, as
            // CarSound::Update does.
            if (component) *component = c.get();
            return source;
        }
    }
    return nullptr;
}

engine::GameObject* FindPlayerCarObject() {
    if (auto* tagged = FindInWorld([](const engine::GameObject* go) { return go->CompareTag("Player"); })) return tagged;
    return RaceCarInstance();
}

engine::GameObject* RaceCarInstance() {
    GameController* race = GameController::Instance();
    return race ? race->carInstance() : nullptr;
}

} // namespace drift
