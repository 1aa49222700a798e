#include "game/cars/Rotator.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Application.h"

namespace drift {

void Rotator::Start() {
    // The spin is only looked at: with nothing drawn it rests, unless a collider turns with it.
    m_shown = !engine::Application::Get().isHeadless() || gameObject()->GetComponentInChildren<engine::Collider>(true);
}

void Rotator::Update() {
    if (!m_shown) return Component::Update(); // never needed again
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
