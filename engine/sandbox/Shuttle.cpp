#include "engine/sandbox/Shuttle.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

void Shuttle::Start() { m_start = transform()->position(); }

void Shuttle::FixedUpdate() {
    float length = travel.magnitude();
    if (length <= 0) return;
    // The offset's top rate is length * rate / 2, so this rate makes `speed` the top speed.
    m_phase = std::fmod(m_phase + 2.f * speed / length * Time::fixedDeltaTime(), 2.f * Mathf::PI);
    Vector3 p = m_start + travel * ((1.f - std::cos(m_phase)) * 0.5f);
    if (auto* body = gameObject()->GetComponent<Rigidbody>())
        body->MovePosition(p);
    else
        transform()->setPosition(p);
}

} // namespace engine
