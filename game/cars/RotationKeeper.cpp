/*
 * Captures the world rotation in Start and reapplies it in each Update; an Update before Start
 * would apply the identity default.
 */
#include "game/cars/RotationKeeper.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Transform.h"

namespace drift {

void RotationKeeper::Start() { spawnRotation = transform()->rotation(); }

void RotationKeeper::Update() { transform()->setRotation(spawnRotation); }

void RotationKeeper::Register() { engine::ComponentRegistry::Get().Add<RotationKeeper>("RotationKeeper"); }

} // namespace drift
