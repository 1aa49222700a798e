/*
 * Turns the object a little each frame, scaling the speed by the frame time: 90 degrees per second
 * over 0.02 s is a turn of 1.8 degrees.
 */
#include "game/cars/Rotator.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"

namespace drift {

void Rotator::Update() {
    // A near-zero vector gives no usable axis.
    if (rotationVector.magnitude() < 1e-6f) return;
    float angle = rotationSpeed * engine::Time::deltaTime();
    transform()->setLocalRotation(transform()->localRotation() * engine::Quaternion::AngleAxis(angle, rotationVector));
}

void Rotator::Register() {
    engine::ComponentRegistry::Get()
        .Add<Rotator>("Rotator")
        .Field("rotationVector", &Rotator::rotationVector)
        .Field("rotationSpeed", &Rotator::rotationSpeed);
}

} // namespace drift
