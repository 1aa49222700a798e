/*
 * Rewrites the world rotation on each update, which cancels turns inherited from a parent.
 */
#include "game/cars/KeepOrientation.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"

namespace drift {

void KeepOrientation::Update() {
    // A near-zero vector has no direction to look along, so the current rotation is kept.
    if (fwdDirection.magnitude() < 1e-6f) return;
    transform()->setRotation(engine::Quaternion::LookRotation(fwdDirection, engine::Vector3::up()));
}

void KeepOrientation::Register() {
    engine::ComponentRegistry::Get().Add<KeepOrientation>("KeepOrientation").Field("fwdDirection", &KeepOrientation::fwdDirection);
}

} // namespace drift
